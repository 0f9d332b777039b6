// The controls as Qt widgets (QLabel, QListWidget, QComboBox, QCheckBox,
// QScrollBar, QPushButton), the lists' items painted through a delegate
// that calls OnDrawItem; the widget is a child of the form's widget, which
// frees it.
#include "platform/controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/backend/controlparts.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/linux/cursorshape.h"
#include "platform/linux/native.h"
#include "platform/linux/painter.h"
#include "platform/linux/qtconvert.h"

namespace {

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

TRect ToTRect(const QRect& r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A dotted frame just inside rect, in the colour of the text it surrounds,
// as list boxes mark their focused item. The styles' own focus frames for
// items are drawn only after a Tab, and some are too faint to see on a
// selected row.
void DrawFocusFrame(QPainter* painter, const QRect& rect, const QColor& colour) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(colour, 1, Qt::DotLine);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace

// A control's widget, and what the toolkit needs kept beside it.
class TControl::Native {
 public:
  explicit Native(QWidget* w) : widget(w) {}
  QWidget* widget;
  std::unique_ptr<QObject> filter;
};

QWidget* NativeWidgetOf(const TControl* control) { return control ? control->Backend().widget : nullptr; }

namespace {
TControl::Native* Wrap(QWidget* widget) { return new TControl::Native(widget); }
}  // namespace

// --- TControl ---

TControl::TControl(TForm* parent, Native* native) : native_(native) {
  QWidget* widget = native_->widget;
  widget->setParent(NativeWidgetOf(parent));
  // The form frees its controls: when the native widget goes, so does this.
  QObject::connect(widget, &QObject::destroyed, [this] {
    native_->widget = nullptr;
    delete this;
  });
  widget->show();
}

TControl::~TControl() {
  std::unique_ptr<Native> native(native_);
  if (!native->widget) return;
  QObject::disconnect(native->widget, &QObject::destroyed, nullptr, nullptr);
  delete native->widget;
}

int TControl::Left() const { return native_->widget->x(); }
int TControl::Top() const { return native_->widget->y(); }
int TControl::Width() const { return native_->widget->width(); }
int TControl::Height() const { return native_->widget->height(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  native_->widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (!namedByCode_) native_->widget->setAccessibleName(ToQString(WithoutAccelerator(caption)));
}

std::string TControl::AccessibleName() const { return native_->widget->accessibleName().toStdString(); }

void TControl::SetAccessibleName(const std::string& name) {
  namedByCode_ = true;
  native_->widget->setAccessibleName(ToQString(name));
}

int TControl::FitWidth() const { return native_->widget->sizeHint().width(); }

TFont TControl::Font() const {
  return FromQFont(native_->widget->font(), FromQColor(native_->widget->palette().color(QPalette::Text)));
}

void TControl::SetFont(const TFont& font) {
  native_->widget->setFont(ToQFont(font));
  SetTextColour(native_->widget, font.Color);
}

TColor TControl::Color() const { return FromQColor(native_->widget->palette().color(QPalette::Base)); }

void TControl::SetColor(TColor colour) {
  QPalette palette = native_->widget->palette();
  palette.setColor(QPalette::Base, ToQColor(colour));
  palette.setColor(QPalette::Window, ToQColor(colour));
  native_->widget->setPalette(palette);
  native_->widget->setAutoFillBackground(true);
  Invalidate();
}

void TControl::SetCursor(int cursor) {
  cursor_ = cursor;
  native_->widget->setCursor(CursorShape(cursor));
}

bool TControl::Enabled() const { return native_->widget->isEnabled(); }
void TControl::SetEnabled(bool enabled) { native_->widget->setEnabled(enabled); }
bool TControl::Visible() const { return !native_->widget->isHidden(); }
void TControl::SetVisible(bool visible) { native_->widget->setVisible(visible); }
void TControl::Invalidate() {
  native_->widget->update();
  // A list paints its items on a viewport of its own, which the update of
  // the frame around it leaves as it was.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(native_->widget)) area->viewport()->update();
}

void TControl::DoClick() { Raise(OnClick, this); }

// --- TImage ---

TImage::TImage(TForm* parent) : TControl(parent, Wrap(new QLabel)) {}

void TImage::SetPicture(const TBitmap& picture) {
  auto* label = static_cast<QLabel*>(native_->widget);
  if (picture.Empty()) {
    label->setPixmap(QPixmap());
    return;
  }
  QImage image = QImage(picture.ScanLine(0), picture.Width(), picture.Height(), picture.RowBytes(),
                        QImage::Format_BGR888)
                     .convertToFormat(QImage::Format_ARGB32);
  if (picture.Transparent) {
    const QRgb key = ToQColor(picture.TransparentColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(picture.PixelRatio);
  label->setPixmap(pixmap);
}

// --- TLabel ---

TLabel::TLabel(TForm* parent) : TControl(parent, Wrap(new QLabel)) {
  native_->widget->resize(native_->widget->width(), native_->widget->sizeHint().height());
}

void TLabel::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  auto* label = static_cast<QLabel*>(native_->widget);
  label->setText(ToQString(caption));
  if (AutoSize) label->resize(label->sizeHint());
}

void TLabel::SetFocusControl(TControl* control) {
  focusControl_ = control;
  static_cast<QLabel*>(native_->widget)->setBuddy(NativeWidgetOf(control));
}

// --- The owner-drawn lists ---

namespace {

// An item list's canvas: draws through the painter of the item being
// painted, and nowhere else.
class ItemCanvas final : public TCanvas {
 public:
  QPainter* active = nullptr;

 protected:
  std::unique_ptr<Native> Begin() override {
    if (!active) return nullptr;
    return std::make_unique<BorrowedPainter>(active);
  }
};

// The toolkit's item painting: prepares the list's canvas over painter and
// calls OnDrawItem.
void PaintItem(TCustomItemList* list, QPainter* painter, int index, const TRect& rect, TOwnerDrawState state,
               bool selected) {
  auto& canvas = static_cast<ItemCanvas&>(list->Canvas());
  const QPalette& palette = NativeWidgetOf(list)->palette();
  canvas.Font = list->Font();
  canvas.Font.Color = FromQColor(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  canvas.Brush.Color = FromQColor(palette.color(selected ? QPalette::Highlight : QPalette::Base));
  canvas.Brush.Style = bsSolid;
  canvas.Pen = TPen{};
  painter->save();
  canvas.active = painter;
  try {
    if (list->OnDrawItem) list->OnDrawItem(list, index, rect, state);
    else canvas.FillRect(rect);
  } catch (...) {
  }
  canvas.active = nullptr;
  painter->restore();
}

// Hands every item's painting to the owner's draw handler, at the owner's
// fixed item height. With frameFocus the item that has the focus is framed
// after the owner has drawn it, as a list box frames its focused item.
class ItemDelegate final : public QStyledItemDelegate {
 public:
  ItemDelegate(TCustomItemList* owner, QObject* parent, bool frameFocus)
      : QStyledItemDelegate(parent), owner_(owner), frameFocus_(frameFocus) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    TOwnerDrawState state = 0;
    if (selected) state |= odSelected;
    const bool focused = option.state & QStyle::State_HasFocus;
    if (focused) state |= odFocused;
    PaintItem(owner_, painter, index.row(), ToTRect(option.rect), state, selected);
    if (frameFocus_ && focused)
      DrawFocusFrame(painter, option.rect, option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), owner_->ItemHeight());
  }

 private:
  TCustomItemList* owner_;
  bool frameFocus_;
};

class ListWidget final : public QListWidget {
 public:
  bool keyboard = false;
  // Lays the items out now, so that scrolling works before the list is shown.
  void LayOut() {
    executeDelayedItemsLayout();
    updateGeometries();
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    keyboard = true;
    QListWidget::keyPressEvent(e);
    keyboard = false;
  }
};

// The closed box shows the chosen item through the owner's draw handler too.
class ComboWidget final : public QComboBox {
 public:
  TCustomItemList* owner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (!owner || currentIndex() < 0) return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const bool selected = hasFocus();
    const QColor background = selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
    painter.fillRect(field, background);
    // The item keeps its own height, centred in the field.
    const int height = std::min(field.height(), owner->ItemHeight());
    QRect item(field.left(), field.top() + (field.height() - height) / 2, field.width(), height);
    TOwnerDrawState state = odComboBoxEdit;
    if (selected) state |= odSelected | odFocused;
    painter.setClipRect(field);
    PaintItem(owner, &painter, currentIndex(), ToTRect(item), state, selected);
  }
};

}  // namespace

TCustomItemList::TCustomItemList(TForm* parent, Native* native, int itemHeight)
    : TControl(parent, native), itemHeight_(itemHeight), canvas_(std::make_unique<ItemCanvas>()) {
  QPalette palette = native_->widget->palette();
  palette.setColor(QPalette::Base, Qt::white);
  native_->widget->setPalette(palette);
}

int TCustomItemList::TextWidth(const std::string& text) const {
  return QFontMetrics(ToQFont(Font())).horizontalAdvance(ToQString(text));
}

// --- TListBox ---

TListBox::TListBox(TForm* parent) : TCustomItemList(parent, Wrap(new ListWidget), 16) {
  auto* list = static_cast<ListWidget*>(native_->widget);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setItemDelegate(new ItemDelegate(this, list, true));
  QObject::connect(list, &QListWidget::clicked, [this](const QModelIndex& index) {
    if (index.isValid()) DoClick();
  });
  QObject::connect(list, &QListWidget::currentRowChanged, [this, list](int row) {
    if (list->keyboard && !Setting() && row >= 0) DoClick();
  });
}

void TListBox::SetFlat(bool flat) {
  auto* list = static_cast<ListWidget*>(native_->widget);
  list->setFrameShape(flat ? QFrame::Box : QFrame::StyledPanel);
  list->setFrameShadow(flat ? QFrame::Plain : QFrame::Sunken);
  list->setLineWidth(1);
}

int TListBox::ItemIndex() const {
  auto* list = static_cast<ListWidget*>(native_->widget);
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.front());
}

void TListBox::SetItemIndex(int index) {
  SettingScope quiet(this);
  auto* list = static_cast<ListWidget*>(native_->widget);
  if (index < 0 || index >= Count()) {
    list->clearSelection();
    list->setCurrentRow(-1);
    return;
  }
  list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

int TListBox::TopIndex() const {
  auto* list = static_cast<ListWidget*>(native_->widget);
  list->LayOut();
  const QModelIndex top = list->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : (Count() > 0 ? 0 : -1);
}

void TListBox::SetTopIndex(int index) {
  auto* list = static_cast<ListWidget*>(native_->widget);
  if (index < 0 || index >= Count()) return;
  list->LayOut();
  list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

void TListBox::SetCursor(int cursor) {
  TControl::SetCursor(cursor);
  static_cast<ListWidget*>(native_->widget)->viewport()->setCursor(CursorShape(cursor));
}

TRect TListBox::ItemRect(int index) const {
  auto* list = static_cast<ListWidget*>(native_->widget);
  if (index < 0 || index >= Count()) return TRect{};
  list->LayOut();
  return ToTRect(list->visualItemRect(list->item(index)));
}

void TListBox::ItemsChanged() {
  auto* list = static_cast<ListWidget*>(native_->widget);
  list->clear();
  for (const std::string& item : items_) list->addItem(ToQString(item));
  list->setCurrentRow(-1);
}

void TListBox::ItemHeightChanged() {
  auto* list = static_cast<ListWidget*>(native_->widget);
  // The view measures uniform items once; a fresh delegate makes it measure again.
  list->setItemDelegate(new ItemDelegate(this, list, true));
  list->doItemsLayout();
}

// --- TComboBox ---

TComboBox::TComboBox(TForm* parent) : TCustomItemList(parent, Wrap(new ComboWidget), 16) {
  auto* box = static_cast<ComboWidget*>(native_->widget);
  box->owner = this;
  box->setEditable(false);
  box->setItemDelegate(new ItemDelegate(this, box, false));
  box->resize(box->width(), box->sizeHint().height());
  QObject::connect(box, &QComboBox::activated, [this](int index) {
    if (!Setting() && index >= 0) DoClick();
  });
}

int TComboBox::ItemIndex() const { return static_cast<ComboWidget*>(native_->widget)->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
  SettingScope quiet(this);
  static_cast<ComboWidget*>(native_->widget)->setCurrentIndex(index >= 0 && index < Count() ? index : -1);
}

int TComboBox::DropDownWidth() const {
  auto* box = static_cast<ComboWidget*>(native_->widget);
  return std::max(box->width(), box->view()->minimumWidth());
}

void TComboBox::SetDropDownWidth(int width) { static_cast<ComboWidget*>(native_->widget)->view()->setMinimumWidth(width); }

void TComboBox::ItemsChanged() {
  auto* box = static_cast<ComboWidget*>(native_->widget);
  box->clear();
  for (const std::string& item : items_) box->addItem(ToQString(item));
  box->setCurrentIndex(-1);
}

void TComboBox::ItemHeightChanged() {
  auto* box = static_cast<ComboWidget*>(native_->widget);
  box->setItemDelegate(new ItemDelegate(this, box, false));
  box->update();
}

// --- TCheckBox ---

TCheckBox::TCheckBox(TForm* parent) : TControl(parent, Wrap(new QCheckBox)) {
  auto* box = static_cast<QCheckBox*>(native_->widget);
  box->resize(box->sizeHint());
  QObject::connect(box, &QCheckBox::clicked, [this] { DoClick(); });
}

void TCheckBox::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  auto* box = static_cast<QCheckBox*>(native_->widget);
  box->setText(ToQString(caption));
  box->resize(box->width(), box->sizeHint().height());
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(native_->widget)->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  SettingScope quiet(this);
  static_cast<QCheckBox*>(native_->widget)->setChecked(checked);
}

void TCheckBox::Click() { static_cast<QCheckBox*>(native_->widget)->click(); }

// --- TScrollBar ---

namespace {

class ScrollBarWidget final : public QScrollBar {
 public:
  ScrollBarWidget() : QScrollBar(Qt::Horizontal) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  // As on a slider: Right, Up and Page Up make the value larger. The
  // toolkit's scroll bar turns the keys round (there Left makes it larger).
  void keyPressEvent(QKeyEvent* e) override {
    SliderAction action = SliderNoAction;
    switch (e->key()) {
      case Qt::Key_Left:
      case Qt::Key_Down: action = SliderSingleStepSub; break;
      case Qt::Key_Right:
      case Qt::Key_Up: action = SliderSingleStepAdd; break;
      case Qt::Key_PageDown: action = SliderPageStepSub; break;
      case Qt::Key_PageUp: action = SliderPageStepAdd; break;
      case Qt::Key_Home: action = SliderToMinimum; break;
      case Qt::Key_End: action = SliderToMaximum; break;
      default: QScrollBar::keyPressEvent(e); return;
    }
    triggerAction(action);
    e->accept();
  }
  // The style draws no focus on a scroll bar; the frame shows it.
  void paintEvent(QPaintEvent* e) override {
    QScrollBar::paintEvent(e);
    if (!hasFocus()) return;
    QPainter painter(this);
    DrawFocusFrame(&painter, rect(), palette().color(QPalette::WindowText));
  }
};

}  // namespace

TScrollBar::TScrollBar(TForm* parent) : TControl(parent, Wrap(new ScrollBarWidget)) {
  auto* bar = static_cast<QScrollBar*>(native_->widget);
  bar->setRange(0, 100);
  bar->setSingleStep(1);
  bar->setPageStep(10);
  bar->resize(bar->sizeHint());
  QObject::connect(bar, &QScrollBar::valueChanged, [this] {
    if (!Setting()) Raise(OnChange, this);
  });
}

int TScrollBar::Min() const { return static_cast<QScrollBar*>(native_->widget)->minimum(); }
int TScrollBar::Max() const { return static_cast<QScrollBar*>(native_->widget)->maximum(); }

void TScrollBar::SetRange(int min, int max) {
  SettingScope quiet(this);
  static_cast<QScrollBar*>(native_->widget)->setRange(min, std::max(min, max));
}

int TScrollBar::Position() const { return static_cast<QScrollBar*>(native_->widget)->value(); }

void TScrollBar::SetPosition(int position) {
  SettingScope quiet(this);
  static_cast<QScrollBar*>(native_->widget)->setValue(position);
}

int TScrollBar::SmallChange() const { return static_cast<QScrollBar*>(native_->widget)->singleStep(); }
void TScrollBar::SetSmallChange(int change) { static_cast<QScrollBar*>(native_->widget)->setSingleStep(std::max(1, change)); }
int TScrollBar::LargeChange() const { return static_cast<QScrollBar*>(native_->widget)->pageStep(); }
void TScrollBar::SetLargeChange(int change) { static_cast<QScrollBar*>(native_->widget)->setPageStep(std::max(1, change)); }

// --- TButton ---

namespace {

// Enter reaches the form when no control took it; it presses the default button.
class EnterFilter final : public QObject {
 public:
  explicit EnterFilter(TButton* button) : button_(button) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (!button_->Enabled() || !button_->Visible()) return false;
    button_->Click();
    return true;
  }

 private:
  TButton* button_;
};

}  // namespace

TButton::TButton(TForm* parent) : TControl(parent, Wrap(new QPushButton)), form_(parent) {
  auto* button = static_cast<QPushButton*>(native_->widget);
  // Enter presses the button that has the focus, as in any dialog.
  button->setAutoDefault(true);
  button->resize(button->sizeHint());
  QObject::connect(button, &QPushButton::clicked, [this] {
    TForm* form = form_;
    const int result = ModalResult;
    DoClick();
    if (result != mrNone && form) {
      form->ModalResult = result;
      form->Close();
    }
  });
}

// The filter answers for this button: it goes first.
TButton::~TButton() { native_->filter.reset(); }

void TButton::SetCaption(const std::string& caption) {
  TControl::SetCaption(caption);
  auto* button = static_cast<QPushButton*>(native_->widget);
  button->setText(ToQString(caption));
  button->resize(button->width(), button->sizeHint().height());
}

void TButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  static_cast<QPushButton*>(native_->widget)->setDefault(isDefault);
  if (!isDefault) {
    native_->filter.reset();
    return;
  }
  if (!native_->filter && form_) {
    native_->filter = std::make_unique<EnterFilter>(this);
    NativeWidgetOf(form_)->installEventFilter(native_->filter.get());
  }
}

void TButton::Click() { static_cast<QPushButton*>(native_->widget)->click(); }

void SetTabOrder(const std::vector<TControl*>& controls) {
  for (std::size_t i = 1; i < controls.size(); ++i)
    QWidget::setTabOrder(NativeWidgetOf(controls[i - 1]), NativeWidgetOf(controls[i]));
}
