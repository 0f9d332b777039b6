// The settings dialog: its layout, what each control shows and changes on
// the clock, closing, the restore question, the owner-drawn lists and the
// chime status line.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "clock/tocsalprobe.h"
#include "dialogfixture.h"
#include "platform/canvas.h"
#include "platform/linux/native.h"
#include "platform/winconst.h"
#include "sound/testmidi.h"
#include "support/datafolders.h"
#include "support/general.h"

namespace {

// The rules of the layout, whatever width the right column has taken.
void ExpectLayoutRules(TTocsalDialog& d) {
  // Read from the dialog and not fixed at 130, since longer captions widen the column. The checks
  // below that depend on the width are stated in terms of it, so they hold for English and German
  // alike.
  const int column = d.FSoundCheck->Width();
  // Right of the column stay two left margins of 5. With the English column that makes 175 + 130 +
  // 10 = 315.
  EXPECT_EQ(d.FForm->ClientWidth(), d.FSoundCheck->Left() + column + 2 * d.FChimesLabel->Left());
  // The margin below the last button equals the one above the first label.
  EXPECT_EQ(d.FForm->ClientHeight(), d.FChimesLabel->Top() + d.FCloseButton->Bottom());

  // The right column, each control below the one before.
  EXPECT_EQ(d.FSoundCheck->Left(), 175);
  EXPECT_EQ(d.FSoundCheck->Top(), d.FChimeList->Top());
  EXPECT_EQ(d.FQuarterCheck->Left(), 187);
  EXPECT_EQ(d.FQuarterCheck->Top(), d.FSoundCheck->Bottom());
  // The box starts 12 further right than the column and must be 12 narrower, so that both end at
  // the same right edge.
  EXPECT_EQ(d.FQuarterCheck->Left() + d.FQuarterCheck->Width(), 175 + column) << "indented, not beyond the column";
  EXPECT_EQ(d.FStrikeCheck->Left(), 187);
  EXPECT_EQ(d.FStrikeCheck->Top(), d.FQuarterCheck->Bottom());
  EXPECT_EQ(d.FStrikeCheck->Left() + d.FStrikeCheck->Width(), 175 + column) << "indented, not beyond the column";
  // The strike box only opens the chain: the loop starts at index 1 and compares each control with
  // the one above it, so the indented strike box is not held to the left edge of 175.
  const std::vector<TControl*> chain = {d.FStrikeCheck, d.FAntiqueCheck,   d.FSmoothCheck, d.FLockCheck,
                                        d.FOnTopCheck,  d.FTrayCheck,      d.FMinimizedCheck, d.FSizeLabel};
  for (std::size_t i = 1; i < chain.size(); ++i) {
    EXPECT_EQ(chain[i]->Top(), chain[i - 1]->Bottom() + 5) << i;
    EXPECT_EQ(chain[i]->Left(), 175) << i;
  }
  // The casts give the braced list one element type; with pointers to different control classes
  // the loop could not deduce it.
  for (TControl* c : {(TControl*)d.FAntiqueCheck, (TControl*)d.FMinimizedCheck, (TControl*)d.FSizeBar,
                      (TControl*)d.FTestButton, (TControl*)d.FCloseButton})
    EXPECT_EQ(c->Width(), column);
  EXPECT_EQ(d.FSizeBar->Top(), d.FSizeLabel->Bottom());
  EXPECT_EQ(d.FTestButton->Left(), d.FSizeBar->Left() + d.FSizeBar->Width() - d.FTestButton->Width());
  // Under the size bar the volume, the quiet hours with their two ends side
  // by side and the night volume, indented as "Quarterly Chimes".
  EXPECT_EQ(d.FVolumeLabel->Top(), d.FSizeBar->Bottom() + 5);
  EXPECT_EQ(d.FVolumeBar->Top(), d.FVolumeLabel->Bottom());
  EXPECT_EQ(d.FQuietCheck->Top(), d.FVolumeBar->Bottom() + 5);
  EXPECT_EQ(d.FQuietFromBox->Top(), d.FQuietFromLabel->Bottom());
  EXPECT_EQ(d.FQuietToBox->Top(), d.FQuietFromBox->Top());
  EXPECT_EQ(d.FQuietToLabel->Left(), d.FQuietToBox->Left());
  EXPECT_GT(d.FQuietToBox->Left(), d.FQuietFromBox->Left() + d.FQuietFromBox->Width());
  EXPECT_EQ(d.FNightBox->Top(), d.FNightLabel->Bottom());
  for (TControl* c : {(TControl*)d.FVolumeLabel, (TControl*)d.FVolumeBar, (TControl*)d.FQuietCheck})
    EXPECT_EQ(c->Left(), 175);
  for (TControl* c : {(TControl*)d.FQuietFromLabel, (TControl*)d.FQuietFromBox, (TControl*)d.FNightBox})
    EXPECT_EQ(c->Left(), 187);
  for (TControl* c : {(TControl*)d.FVolumeBar, (TControl*)d.FQuietToBox, (TControl*)d.FNightBox})
    EXPECT_EQ(c->Left() + c->Width(), 175 + column);
  EXPECT_EQ(d.FTestButton->Top(), d.FNightBox->Bottom() + 16);
  EXPECT_EQ(d.FDefaultsButton->Top(), d.FTestButton->Bottom() + 10);
  EXPECT_EQ(d.FCloseButton->Top(), d.FDefaultsButton->Bottom() + 10);

  // The left column: chime sets 57 %, then the styles, then the dials down
  // to the last button's bottom.
  const int bottom = d.FCloseButton->Bottom();
  EXPECT_EQ(d.FChimesLabel->Left(), 5);
  EXPECT_EQ(d.FChimesLabel->Top(), 5);
  EXPECT_EQ(d.FChimeList->Top(), d.FChimesLabel->Bottom());
  EXPECT_EQ(d.FChimeList->Width(), 160);
  // The space shared out runs from the top of the chime list to the last button's bottom. It is
  // multiplied before the division and rounds down, as the dialog must do too: 501 pixels would
  // give 28557 / 100 = 285.
  EXPECT_EQ(d.FChimeList->Height(), (bottom - d.FChimeList->Top()) * 57 / 100);
  EXPECT_EQ(d.FStylesLabel->Top(), d.FChimeList->Bottom() + 5);
  EXPECT_EQ(d.FStyleBox->Top(), d.FStylesLabel->Bottom());
  EXPECT_EQ(d.FDialsLabel->Top(), d.FStyleBox->Bottom() + 5);
  EXPECT_EQ(d.FDialList->Top(), d.FDialsLabel->Bottom());
  // The dial list takes whatever height is left, so pixels lost in the rounding above end up here
  // and both columns finish level.
  EXPECT_EQ(d.FDialList->Bottom(), bottom);
  for (TControl* c : {(TControl*)d.FDialList, (TControl*)d.FStyleBox}) {
    EXPECT_EQ(c->Left(), 5);
    EXPECT_EQ(c->Width(), 160);
  }
}

TEST_F(DialogTest, LayoutFollowsTheRightColumnAndFillsTheLeft) {
  TTocsalDialog& d = *dialog;
  EXPECT_EQ(d.FForm->Caption(), "Tocsal Settings");
  EXPECT_EQ(d.FForm->BorderStyle(), bsSingle);
  ExpectLayoutRules(d);
  // The English captions fit the column as it was drawn up.
  EXPECT_EQ(d.FSoundCheck->Width(), 130);
  // Left margin, left column, gap, right column and right margin: 315, the same sum that
  // ExpectLayoutRules builds from the controls.
  EXPECT_EQ(d.FForm->ClientWidth(), 5 + 160 + 10 + 130 + 10);
  EXPECT_TRUE(d.FCloseButton->Default());
  EXPECT_EQ(d.FCloseButton->ModalResult, mrOk);
  EXPECT_EQ(d.FChimeList->ItemHeight(), 16);
  EXPECT_EQ(d.FChimeList->Cursor(), crHandPoint);
  EXPECT_EQ(d.FStyleBox->Cursor(), crHandPoint);
}

// The width a caption needs by the font's own metrics: its text, and for a
// check box the indicator before it, for a button the margins around it.
int CaptionNeeds(const TControl* control) {
  const QWidget* w = NativeWidgetOf(control);
  // The '&' marks the access key and is not drawn as a letter, so it is left out of the measured
  // text: "&Close" is measured as "Close".
  std::string text;
  for (std::size_t i = 0; i < control->Caption().size(); ++i)
    if (control->Caption()[i] != '&') text += control->Caption()[i];
  int need = QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(text));
  if (qobject_cast<const QCheckBox*>(w))
    need += w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
            w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
  if (qobject_cast<const QPushButton*>(w)) need += 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
  return need;
}

// No caption is cut and no control leaves the window, in English and in the
// shipped German; the German column widens where the English fits as drawn
// up. The opened style list shows every style whole.
TEST_F(DialogTest, CaptionsFitTheirControlsInEnglishAndGerman) {
  for (bool german : {false, true}) {
    UseGerman(german);
    // The language is switched before the dialog is made, so that the new dialog builds its
    // captions and column width in that language. It replaces the fixture's dialog and has to be
    // given the clock again.
    dialog = std::make_unique<TTocsalDialog>();
    dialog->SetClock(clock);
    WhileShown([&] {
      TTocsalDialog* d = dialog.get();
      const char* language = german ? " (German)" : "";
      // The captions are UTF-8, with the two bytes of each umlaut written as escapes.
      EXPECT_EQ(d->FQuarterCheck->Caption(), german ? "Viertelstundenschl\xC3\xA4ge" : "Quarterly Chimes");
      EXPECT_EQ(d->FStrikeCheck->Caption(), german ? "P\xC3\xBCnktlicher Stundenschlag" : "Strike on the Hour");
      ExpectLayoutRules(*d);
      // One check for both languages: English must not go beyond 130 and German must.
      EXPECT_EQ(d->FSoundCheck->Width() > 130, german);
      const std::vector<TControl*> captioned = {
          d->FChimesLabel,  d->FDialsLabel, d->FStylesLabel, d->FSoundCheck,     d->FQuarterCheck,
          d->FStrikeCheck,
          d->FAntiqueCheck, d->FSmoothCheck, d->FLockCheck,  d->FOnTopCheck,  d->FTrayCheck,      d->FMinimizedCheck,
          d->FSizeLabel,    d->FTestButton, d->FDefaultsButton, d->FCloseButton, d->FQuietCheck,
          d->FQuietFromLabel, d->FQuietToLabel, d->FNightLabel};
      for (const TControl* c : captioned) EXPECT_LE(CaptionNeeds(c), c->Width()) << c->Caption() << language;
      // The volume's widest figure, and the closed lists' longest items.
      d->ShowVolume(100, false);
      EXPECT_LE(CaptionNeeds(d->FVolumeLabel), d->FSoundCheck->Width()) << d->FVolumeLabel->Caption() << language;
      // A closed list needs 2 pixels, its text and an arrow, taken as wide as a scroll bar. Each
      // item is measured and not only the chosen one, since any of them may come to stand in the
      // closed box.
      for (TComboBox* box : {d->FQuietFromBox, d->FQuietToBox, d->FNightBox}) {
        const QFontMetrics metrics(NativeWidgetOf(box)->font());
        const int arrow = NativeWidgetOf(box)->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int i = 0; i < box->Count(); ++i)
          EXPECT_LE(2 + metrics.horizontalAdvance(QString::fromStdString(box->Items(i))) + arrow, box->Width())
              << box->Items(i) << language;
      }
      const std::vector<TControl*> lists = {d->FChimeList, d->FDialList,     d->FStyleBox,   d->FSizeBar,
                                            d->FVolumeBar, d->FQuietFromBox, d->FQuietToBox, d->FNightBox};
      // Captioned controls and lists alike must end within the window on the right and at the
      // bottom. The group is taken by pointer, so the vectors are not copied.
      for (const std::vector<TControl*>* group : {&captioned, &lists})
        for (const TControl* c : *group) {
          EXPECT_LE(c->Left() + c->Width(), d->FForm->ClientWidth()) << c->Caption() << language;
          EXPECT_LE(c->Bottom(), d->FForm->ClientHeight()) << c->Caption() << language;
        }

      auto* box = static_cast<QComboBox*>(NativeWidgetOf(d->FStyleBox));
      box->showPopup();
      const QFontMetrics metrics(box->font());
      for (int i = 0; i < d->FStyleBox->Count(); ++i) {
        // The box holds the English style names, so the text is translated here before it is
        // measured.
        const std::string shown = Translate(d->FStyleBox->Items(i));
        // A row is measured as the bell, a gap of 4 and the name. The bell's width is counted for
        // each style, also for Normal, which is drawn without one, so the check errs on the wide
        // side.
        const int need = d->FBellGlyph->Width() + 4 + metrics.horizontalAdvance(QString::fromStdString(shown));
        EXPECT_LE(need, box->view()->viewport()->width()) << shown << language;
      }
      box->hidePopup();
    });
  }
}

// A name too long for the closed style box ends in "..." within the room,
// and a letter of several bytes is never split.
TEST(FittedText, ShortensWhatDoesNotFitByWholeCharacters) {
  UsePrivateHome();
  // The bitmap only provides a canvas to measure text on; nothing is drawn, so its size does not
  // matter.
  TBitmap bitmap(10, 10);
  TCanvas canvas(&bitmap);
  canvas.Font = TFont{"Arial", 8};
  const std::string german = "Schiffsglasen - Britische Marine";
  // The exact width is the boundary: with this much room the text comes back unchanged, with one
  // pixel less it must be shortened.
  const int whole = canvas.TextWidth(german);
  EXPECT_EQ(FittedText(canvas, german, whole), german);
  const std::string shortened = FittedText(canvas, german, whole - 1);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
  EXPECT_LE(canvas.TextWidth(shortened), whole - 1);
  // rfind from position 0 finds the text only at the very start, so this says that what stands
  // before the dots is an unaltered beginning of the name.
  EXPECT_EQ(german.rfind(shortened.substr(0, shortened.size() - 3), 0), 0u);
  // The room is the measured width of the expected answer itself, which keeps the check
  // independent of the font's real metrics.
  EXPECT_EQ(FittedText(canvas, "Schiffsglasen - Standard", canvas.TextWidth("Schiffsglasen - Sta...")),
            "Schiffsglasen - Sta...");
  // Both special letters take two bytes, so cutting byte by byte could leave half of one before
  // the dots. The literal is split before the "e" because a \x escape would otherwise take it in
  // as another hex digit.
  EXPECT_EQ(FittedText(canvas, "Gr\xC3\xB6\xC3\x9F" "e", canvas.TextWidth("Gr\xC3\xB6...")), "Gr\xC3\xB6...");
  EXPECT_EQ(FittedText(canvas, "Standard - A", canvas.TextWidth("Standard...")), "Standard...")
      << "no space before the dots";
  // The dots are the least that comes back, even where they are wider than the room. A caller with
  // very little room cannot count on the result fitting.
  EXPECT_EQ(FittedText(canvas, german, 1), "...");
}

TEST_F(DialogTest, ListsAreFilledSortedWithoutRegardToCase) {
  WhileShown([&] {
    for (TCustomItemList* list : {(TCustomItemList*)dialog->FChimeList, (TCustomItemList*)dialog->FDialList}) {
      // A list with fewer than two items would pass the loop below without a single comparison, so
      // the test stops here in that case.
      ASSERT_GT(list->Count(), 1);
      for (int i = 1; i < list->Count(); ++i)
        EXPECT_LE(UpperAscii(list->Items(i - 1)), UpperAscii(list->Items(i))) << list->Items(i);
    }
    // Fixed figures: when the chime sets or styles on offer change, they have to be changed here
    // as well.
    EXPECT_EQ(dialog->FChimeList->Count(), 28);
    EXPECT_EQ(dialog->FStyleBox->Count(), 3);
    EXPECT_EQ(dialog->FStyleBox->Items(0), "Normal");
  });
}

// Each check box shows its field (the other way round where the field says
// "not") and a click changes the field.
TEST_F(DialogTest, CheckBoxesShowAndChangeTheirFields) {
  // One row ties a check box to the clock's field behind it. The box is a pointer to member, so
  // the table names no particular dialog, and inverted marks the boxes that show the opposite of
  // their field.
  struct Row {
    const char* name;
    TCheckBox* TTocsalDialog::*box;
    std::function<bool(TTocsal&)> field;
    bool inverted;
  };
  // Quarterly first: muting greys it.
  const std::vector<Row> rows = {
      {"Quarterly Chimes", &TTocsalDialog::FQuarterCheck, [](TTocsal& c) { return c.FQuarter; }, true},
      {"Strike on the Hour", &TTocsalDialog::FStrikeCheck, [](TTocsal& c) { return c.FStrikeOnTheHour; }, false},
      {"Sound Chimes", &TTocsalDialog::FSoundCheck, [](TTocsal& c) { return c.FMute; }, true},
      {"Antique Hands", &TTocsalDialog::FAntiqueCheck, [](TTocsal& c) { return c.FEnhancedHands; }, true},
      {"Smooth Edges", &TTocsalDialog::FSmoothCheck, [](TTocsal& c) { return c.FSmooth; }, false},
      {"Lock Position", &TTocsalDialog::FLockCheck, [](TTocsal& c) { return c.FAllowDrag; }, true},
      {"Start Minimized", &TTocsalDialog::FMinimizedCheck, [](TTocsal& c) { return c.FStartMinimised; }, false},
  };
  // All fields take the same value in each pass, once off and once on, so a box wired the wrong
  // way round shows up in both.
  for (bool fieldOn : {false, true}) {
    clock->FMute = fieldOn;
    clock->FQuarter = fieldOn;
    clock->FStrikeOnTheHour = fieldOn;
    clock->SetEnhancedHands(fieldOn);
    clock->SetSmooth(fieldOn);
    clock->SetAllowDrag(fieldOn);
    clock->FStartMinimised = fieldOn;
    dialog->LoadControls();
    for (const Row& row : rows) {
      TCheckBox* box = (*dialog).*row.box;
      EXPECT_EQ(box->Caption(), row.name);
      // Comparing with != turns the value round for inverted rows: with FMute on, true != true is
      // false, and "Sound Chimes" must be unchecked.
      EXPECT_EQ(box->Checked(), fieldOn != row.inverted) << row.name << " field " << fieldOn;
    }
  }
  // The last pass left the clock muted, which greys the quarterly box. It has to be enabled again
  // before its click below can count.
  clock->FMute = false;
  dialog->LoadControls();
  for (const Row& row : rows) {
    TCheckBox* box = (*dialog).*row.box;
    const bool before = row.field(*clock);
    box->Click();
    // The click must flip the field, and the next check asks that box and field still agree in the
    // sense of the row.
    EXPECT_NE(row.field(*clock), before) << row.name;
    EXPECT_EQ(box->Checked(), row.field(*clock) != row.inverted) << row.name;
  }
  // The last pass allowed dragging and the click on "Lock Position" has just taken it away, so the
  // clock is locked at this point.
  EXPECT_TRUE(clock->FWindow->Cursor() == crDefault) << "a locked clock shows no hand";
}

TEST_F(DialogTest, TrayCheckShowsAndSetsTheTrayIconAndTestPlaysTheTune) {
  std::vector<std::string> opened;
  // The hook catches the name of the document that would be opened, so the test button can be
  // pressed and its target checked.
  SetOpenDocumentHook([&](const std::string& target) { opened.push_back(target); });
  for (bool shown : {true, false}) {
    clock->SetSystemTray(shown);
    dialog->LoadControls();
    EXPECT_EQ(dialog->FTrayCheck->Checked(), shown);
    dialog->FTrayCheck->Click();
    EXPECT_EQ(clock->SystemTray(), !shown);
  }
  dialog->FTestButton->Click();
  EXPECT_EQ(opened, std::vector<std::string>{TestMidiFileName()});
  // The hook holds a reference to the local vector, so it has to go before the test ends. The next
  // line removes the test tune's file.
  SetOpenDocumentHook({});
  DeleteTestMidi();
}

TEST_F(DialogTest, ListsAndStyleBoxShowAndChangeTheClock) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    EXPECT_EQ(d.FChimeList->Items(d.FChimeList->ItemIndex()), clock->FChimeName);
    EXPECT_EQ(d.FDialList->Items(d.FDialList->ItemIndex()), clock->FDialName);
    EXPECT_EQ(d.FStyleBox->Items(d.FStyleBox->ItemIndex()), "Normal");

    Choose(d.FDialList, "Roman");
    EXPECT_EQ(clock->FDialName, "Roman");
    Choose(d.FStyleBox, "Ships Bells - British Royal");
    EXPECT_EQ(clock->FStyleName, "Ships Bells - British Royal");

    // A real click on an item of the chime list.
    const int index = IndexOf(d.FChimeList, "Succession II");
    // The index is used for scrolling and for the item's rectangle below, so a missing name must
    // end the test here.
    ASSERT_GE(index, 0);
    // The row has to be in view, or its rectangle would lie outside the viewport and the click
    // would miss it. Eight pixels down is the middle of a row 16 high.
    d.FChimeList->SetTopIndex(index);
    const TRect item = d.FChimeList->ItemRect(index);
    auto* view = static_cast<QListWidget*>(NativeWidgetOf(d.FChimeList));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(item.Left + 40, item.Top + 8));
    EXPECT_EQ(clock->FChimeName, "Succession II");
  });
}

TEST_F(DialogTest, ChoosingAChimeSetWhileMutedUnmutesAndSoundsIt) {
  clock->FMute = true;
  WhileShown([&] {
    EXPECT_FALSE(dialog->FSoundCheck->Checked());
    Choose(dialog->FChimeList, "Harmony");
    EXPECT_EQ(clock->FChimeName, "Harmony");
    EXPECT_FALSE(clock->FMute);
    EXPECT_TRUE(dialog->FSoundCheck->Checked());
    // As at seven o'clock: the intro, then seven strokes.
    EXPECT_EQ(Probe(clock).FPending, -7);
  });
}

TEST_F(DialogTest, QuarterChimesAndStrikeAreGreyedWhileMutedOrWithShipsBells) {
  // With the strike switched on both boxes carry a mark, so the checks below can tell whether
  // greying a box wipes it.
  clock->FStrikeOnTheHour = true;
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    for (TCheckBox* box : {d.FQuarterCheck, d.FStrikeCheck}) {
      SCOPED_TRACE(box->Caption());
      EXPECT_TRUE(box->Enabled());
      EXPECT_TRUE(box->Checked());
    }
    d.FSoundCheck->Click();
    for (TCheckBox* box : {d.FQuarterCheck, d.FStrikeCheck}) {
      SCOPED_TRACE(box->Caption());
      EXPECT_FALSE(box->Enabled());
      EXPECT_TRUE(box->Checked()) << "a greyed box keeps its mark";
    }
    // The style changes while the clock is muted, then the sound comes back. Each of the two
    // reasons must grey the boxes by itself, so removing one must not enable them while the other
    // still holds.
    Choose(d.FStyleBox, "Ships Bells - Standard");
    d.FSoundCheck->Click();
    EXPECT_FALSE(d.FQuarterCheck->Enabled()) << "sound on, ships' bells";
    EXPECT_FALSE(d.FStrikeCheck->Enabled()) << "sound on, ships' bells";
    // Now neither reason holds and both boxes come back.
    Choose(d.FStyleBox, "Normal");
    EXPECT_TRUE(d.FQuarterCheck->Enabled());
    EXPECT_TRUE(d.FStrikeCheck->Enabled());
  });
}

// "On Top" changes nothing while the dialog is open; closing it in any of
// the three ways applies it.
TEST_F(DialogTest, OnTopIsAppliedWhenTheDialogClosesByAnyMeans) {
  struct Way {
    const char* name;
    std::function<void(TTocsalDialog&)> close;
  };
  const std::vector<Way> ways = {
      {"&Close", [](TTocsalDialog& d) { d.FCloseButton->Click(); }},
      {"Escape", [](TTocsalDialog& d) { QTest::keyClick(NativeWidgetOf(d.FChimeList), Qt::Key_Escape); }},
      {"close box", [](TTocsalDialog& d) { NativeWidgetOf(d.FForm.get())->close(); }},
  };
  for (const Way& way : ways) {
    // Each way starts from a clock that is not on top, so the state found after closing can only
    // come from that round's click.
    clock->SetOnTop(false);
    WhileShown([&] {
      EXPECT_FALSE(dialog->FOnTopCheck->Checked());
      dialog->FOnTopCheck->Click();
      // The click has changed the box but not yet the clock. The value is taken over on closing,
      // which is why IsOnTop is asked again after WhileShown.
      EXPECT_FALSE(clock->IsOnTop()) << way.name;
      way.close(*dialog);
      EXPECT_FALSE(dialog->FForm->Visible()) << way.name;
    });
    EXPECT_TRUE(clock->IsOnTop()) << way.name;
  }
  // The opposite direction: the box now opens ticked, the click clears it, and the change again
  // reaches the clock only when the dialog has closed.
  WhileShown([&] {
    EXPECT_TRUE(dialog->FOnTopCheck->Checked());
    dialog->FOnTopCheck->Click();
  });
  EXPECT_FALSE(clock->IsOnTop());
}

TEST_F(DialogTest, RestoreDefaultsAsksAndCancelChangesNothing) {
  clock->SetOnTop(true);
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    // The settings are moved away from their defaults, partly through the controls and partly on
    // the clock itself. LoadControls then brings the controls into line with what was set
    // directly.
    d.FSoundCheck->Click();
    Choose(d.FDialList, "Gem");
    Choose(d.FStyleBox, "Ships Bells - Standard");
    clock->FChimeName = "Air";
    clock->SetSize(40);
    clock->FStrikeOnTheHour = true;
    d.LoadControls();
    d.FQuarterCheck->SetEnabled(true);  // so that a missed UpdateQuarterCheck shows

    std::string question;
    // The answer has to be arranged before the click, because the click does not return until the
    // question is answered. The string receives the text of the question.
    AnswerNextMessageBox(QMessageBox::Cancel, &question);
    d.FDefaultsButton->Click();
    EXPECT_EQ(question, "Restore defaults?");
    EXPECT_TRUE(clock->FMute);
    EXPECT_EQ(clock->FDialName, "Gem");
    EXPECT_EQ(clock->FSize, 40);
    EXPECT_TRUE(clock->FStrikeOnTheHour);
    EXPECT_TRUE(d.FOnTopCheck->Checked());
    EXPECT_TRUE(d.FQuarterCheck->Enabled()) << "Cancel does not even update the quarter box";

    // The same click with Yes puts back both the settings on the clock and what the controls show.
    AnswerNextMessageBox(QMessageBox::Yes);
    d.FDefaultsButton->Click();
    EXPECT_FALSE(clock->FMute);
    EXPECT_FALSE(clock->FQuarter);
    EXPECT_FALSE(clock->FStrikeOnTheHour);
    EXPECT_FALSE(d.FStrikeCheck->Checked());
    EXPECT_FALSE(clock->FEnhancedHands);
    EXPECT_TRUE(clock->FAllowDrag);
    EXPECT_EQ(clock->FChimeName, "Westminster");
    EXPECT_EQ(clock->FSize, 100);
    EXPECT_EQ(clock->FStyleName, "Normal");
    EXPECT_TRUE(d.FSoundCheck->Checked());
    EXPECT_EQ(d.FSizeBar->Position(), 100);
    EXPECT_EQ(d.FChimeList->Items(d.FChimeList->ItemIndex()), "Westminster");
    EXPECT_EQ(d.FStyleBox->Items(d.FStyleBox->ItemIndex()), "Normal");
    EXPECT_FALSE(d.FOnTopCheck->Checked());
    EXPECT_TRUE(d.FQuarterCheck->Enabled());
    // Restoring clears the "On Top" box like a click would, but the clock follows only on closing,
    // as in OnTopIsAppliedWhenTheDialogClosesByAnyMeans.
    EXPECT_TRUE(clock->IsOnTop()) << "until the dialog closes";
  });
  EXPECT_FALSE(clock->IsOnTop());
}

TEST_F(DialogTest, SizeBarEndsShowAndSetTheSize) {
  WhileShown([&] {
    // The actions go to the native bar as a user's would. Setting the position from code raises no
    // event, so the clock would not be resized.
    auto* bar = static_cast<QScrollBar*>(NativeWidgetOf(dialog->FSizeBar));
    EXPECT_EQ(dialog->FSizeLabel->Caption(), "Size 100%");
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(dialog->FSizeLabel->Caption(), "Size 20%");
    EXPECT_EQ(clock->FSize, 20);
    // A single step adds 1, so from the minimum of 20 the size becomes 21.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(clock->FSize, 21);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(dialog->FSizeLabel->Caption(), "Size 100%");
    EXPECT_EQ(clock->FSize, 100);
  });
}

// From the chime list, where the focus starts, Tab walks the screen top to
// bottom, the left column first, and comes round again; at the size bar the
// keys size the clock at once.
TEST_F(DialogTest, TabWalksTheControlsAsTheyStandAndTheSizeBarSizesTheClock) {
  // With quiet hours on, their lists take the focus too.
  clock->FQuietFrom = 22 * 60;
  // Times are minutes after midnight: 22 * 60 = 1320 is 22:00 and 7 * 60 = 420 is 07:00, so the
  // quiet span runs across midnight.
  clock->FQuietTo = 7 * 60;
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    // Without an active window there would be no focus widget, and the walk below has nowhere to
    // send its keys.
    QApplication::setActiveWindow(NativeWidgetOf(d.FForm.get()));
    EXPECT_EQ(QApplication::focusWidget(), NativeWidgetOf(d.FChimeList));
    // The list of stops begins with the control after the chime list, where the focus already is,
    // and ends with the chime list itself, which checks the way round.
    const std::vector<TControl*> order = {d.FStyleBox,    d.FDialList,    d.FSoundCheck,    d.FQuarterCheck,
                                          d.FStrikeCheck,
                                          d.FAntiqueCheck, d.FSmoothCheck, d.FLockCheck,  d.FOnTopCheck,    d.FTrayCheck,
                                          d.FMinimizedCheck, d.FSizeBar,  d.FVolumeBar,     d.FQuietCheck,
                                          d.FQuietFromBox, d.FQuietToBox, d.FNightBox,      d.FTestButton,
                                          d.FDefaultsButton, d.FCloseButton, d.FChimeList};
    for (const TControl* next : order) {
      // The key goes to whichever control has the focus at the time, so one wrong stop shifts the
      // later ones too; the first failure reported is the one to look at.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), NativeWidgetOf(next)) << next->AccessibleName();
    }
    // One step back from the chime list must cross the same seam the other way, to the last
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), NativeWidgetOf(d.FCloseButton));

    NativeWidgetOf(d.FSizeBar)->setFocus();
    // The keys build on one another, with no reset between them: Home gives 20, Right 21, PageUp
    // adds 10 for 31, End gives 100, Left 99, and PageDown takes 10 off for 89.
    const struct {
      Qt::Key key;
      int size;
    } keys[] = {{Qt::Key_Home, 20}, {Qt::Key_Right, 21}, {Qt::Key_PageUp, 31},
                {Qt::Key_End, 100}, {Qt::Key_Left, 99}, {Qt::Key_PageDown, 89}};
    for (const auto& k : keys) {
      QTest::keyClick(QApplication::focusWidget(), k.key);
      EXPECT_EQ(clock->FSize, k.size) << QKeySequence(k.key).toString().toStdString();
      EXPECT_EQ(d.FSizeLabel->Caption(), "Size " + std::to_string(k.size) + "%");
    }
  });
}

// A screen reader hears each control by its caption or by the label above
// it, the size bar with its figure, and each label names its control.
TEST_F(DialogTest, ScreenReadersHearEveryControlByName) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    // The names expected are plain: no '&' from the captions, and "Size" and "Volume" without
    // their figures, since a bar reports its figure as its value.
    const std::vector<std::pair<TControl*, std::string>> names = {
        {d.FChimeList, "Chimes"},           {d.FStyleBox, "Styles"},
        {d.FDialList, "Dials"},             {d.FSoundCheck, "Sound Chimes"},
        {d.FQuarterCheck, "Quarterly Chimes"}, {d.FStrikeCheck, "Strike on the Hour"},
        {d.FAntiqueCheck, "Antique Hands"}, {d.FSmoothCheck, "Smooth Edges"},
        {d.FLockCheck, "Lock Position"},    {d.FOnTopCheck, "On Top"},
        {d.FTrayCheck, "System Tray"},      {d.FMinimizedCheck, "Start Minimized"},
        {d.FSizeBar, "Size"},               {d.FTestButton, "Test Midi"},
        {d.FDefaultsButton, "Defaults"},    {d.FCloseButton, "Close"},
        {d.FVolumeBar, "Volume"},           {d.FQuietCheck, "Quiet Hours"},
        {d.FQuietFromBox, "Quiet hours from"}, {d.FQuietToBox, "Quiet hours until"},
        {d.FNightBox, "Night Volume"}};
    // A chime in progress rewrites the label; the list keeps its name.
    clock->NotifyChime(-1, false);
    for (const auto& [control, name] : names) {
      EXPECT_EQ(control->AccessibleName(), name);
      // On this desktop a drop-down list reads out its choice as its name
      // and is named by its label (below).
      if (qobject_cast<QComboBox*>(NativeWidgetOf(control))) continue;
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(NativeWidgetOf(control));
      // The interface is used on the next line, so a missing one must stop the test and not just
      // be noted.
      ASSERT_NE(reader, nullptr) << name;
      EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), name);
    }
    // Puts the chime label back to its resting text before the labels are gone through.
    clock->NotifyChime(0, false);

    const std::vector<std::pair<TLabel*, TControl*>> labels = {
        {d.FChimesLabel, d.FChimeList}, {d.FStylesLabel, d.FStyleBox},
        {d.FDialsLabel, d.FDialList},   {d.FSizeLabel, d.FSizeBar},
        {d.FVolumeLabel, d.FVolumeBar}, {d.FQuietFromLabel, d.FQuietFromBox},
        {d.FQuietToLabel, d.FQuietToBox}, {d.FNightLabel, d.FNightBox}};
    for (const auto& [label, control] : labels) {
      QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(NativeWidgetOf(label));
      // A label may have several relations, so they are searched for one whose object is the
      // control's own native widget.
      bool labels = false;
      for (const auto& [other, relation] : reader->relations(QAccessible::Labelled))
        labels = labels || other->object() == NativeWidgetOf(control);
      EXPECT_TRUE(labels) << label->Caption();
    }

    // The bar's figure is read through its accessible value and moved by a native action. The
    // interface must report the new position of 20 and the range of 20 to 100.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(NativeWidgetOf(d.FSizeBar));
    ASSERT_NE(bar->valueInterface(), nullptr);
    static_cast<QScrollBar*>(NativeWidgetOf(d.FSizeBar))->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 20);
    EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), 20);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
  });
}

TEST_F(DialogTest, NamesSelectWithoutRegardToCaseAndUnknownNamesKeepTheSelection) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    // The names differ from the listed ones only in case, and the lists must still find their
    // items and show them in their own spelling.
    clock->FChimeName = "eLEGANCE ii";
    clock->FDialName = "TRADITIONAL";
    clock->FStyleName = "ships bells - standard";
    d.SelectCurrent();
    EXPECT_EQ(d.FChimeList->Items(d.FChimeList->ItemIndex()), "Elegance II");
    EXPECT_EQ(d.FChimeList->TopIndex(), d.FChimeList->ItemIndex()) << "scrolled to the top";
    EXPECT_EQ(d.FDialList->Items(d.FDialList->ItemIndex()), "Traditional");
    EXPECT_EQ(d.FStyleBox->Items(d.FStyleBox->ItemIndex()), "Ships Bells - Standard");

    // None of these names is in its list. SelectCurrent must then leave the selection where the
    // call before put it, and not clear it.
    clock->FChimeName = "No Such Set";
    clock->FDialName = "";
    clock->FStyleName = "Sundial";
    d.SelectCurrent();
    EXPECT_EQ(d.FChimeList->Items(d.FChimeList->ItemIndex()), "Elegance II");
    EXPECT_EQ(d.FDialList->Items(d.FDialList->ItemIndex()), "Traditional");
    EXPECT_EQ(d.FStyleBox->Items(d.FStyleBox->ItemIndex()), "Ships Bells - Standard");
  });
}

TEST_F(DialogTest, ShowingAnOpenDialogOnlyBringsItToTheFront) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    const int chimes = d.FChimeList->ItemIndex();
    // The list and the clock are changed behind the dialog's back. A second loading would move the
    // selection back and untick the sound box, so the changes staying visible proves that an open
    // dialog is not loaded again.
    d.FChimeList->SetItemIndex(chimes + 1);
    clock->FMute = true;
    d.ShowDialog();
    EXPECT_TRUE(d.FForm->Visible());
    EXPECT_TRUE(d.FSoundCheck->Checked()) << "the controls were not loaded again";
    EXPECT_EQ(d.FChimeList->ItemIndex(), chimes + 1) << "the lists were not filled again";
  });
}

TEST_F(DialogTest, WithoutAClockNothingHappens) {
  // Taking the clock away must stop both directions: the dialog no longer opens or changes the
  // clock, and the clock no longer reports to the dialog.
  dialog->SetClock(nullptr);
  dialog->ShowDialog();
  EXPECT_FALSE(dialog->FForm->Visible());
  const bool before = clock->FMute;
  dialog->FSoundCheck->Click();
  EXPECT_EQ(clock->FMute, before);
  int value = -1;
  // The status is handed to the dialog directly, as the clock no longer calls it. With a clock, -1
  // would put the intro text into the label; here the caption must stay as it is.
  dialog->ChimeStatus(clock, value, false);
  EXPECT_EQ(dialog->FChimesLabel->Caption(), "Chimes");
  EXPECT_FALSE(clock->FOnChimeStatus) << "a detached dialog leaves the clock no event";
}

// The pixels of one list item as drawn on the screen.
QImage ItemPicture(TListBox* list, int index) {
  // The row is scrolled to the top so that it is in view when the picture is taken. The list stays
  // scrolled there afterwards.
  list->SetTopIndex(index);
  const QWidget* viewport = static_cast<QListWidget*>(NativeWidgetOf(list))->viewport();
  const QImage shot = NativeWidgetOf(list)->grab().toImage();
  const TRect r = list->ItemRect(index);
  // The item's rectangle counts from the viewport and the picture from the list's outer corner,
  // hence the added offset. Units are taken as pixels here, without the scaling that
  // GlyphsAreDrawnAtTheScreensPixels does for itself.
  return shot.copy(viewport->x() + r.Left, viewport->y() + r.Top, r.Width(), r.Height());
}

// True when the glyph's own pixels appear at x, y of the picture.
bool ShowsGlyph(const QImage& picture, const TBitmap& glyph, int x, int y) {
  // Counts the pixels really compared. A glyph that is transparent throughout would otherwise
  // match any picture, so none compared means false.
  int compared = 0;
  for (int gy = 0; gy < glyph.Height(); ++gy)
    for (int gx = 0; gx < glyph.Width(); ++gx) {
      const TColor c = glyph.Pixel(gx, gy);
      // The row's background shows through at these places, so their colour says nothing about the
      // glyph.
      if (c == glyph.TransparentColor) continue;
      if (picture.pixelColor(x + gx, y + gy) != QColor(GetRValue(c), GetGValue(c), GetBValue(c))) return false;
      ++compared;
    }
  return compared > 0;
}

// True when each pixel in the columns from x1 up to but not including x2 has the background
// colour, over the full height of the picture.
bool Blank(const QImage& picture, int x1, int x2, QColor background) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = x1; x < x2; ++x)
      if (picture.pixelColor(x, y) != background) return false;
  return true;
}

TEST_F(DialogTest, ChimeListShowsTheBellOnlyForSetsWithADongPart) {
  int intro, chimes, dong;
  // FindParts fills the three numbers in place; a dong of -1 means that the set has no such part.
  // Both lookups make sure that the two sets still differ in the way this test needs.
  clock->FindParts("Charm", intro, chimes, dong);
  ASSERT_GE(dong, 0);
  clock->FindParts("Air", intro, chimes, dong);
  ASSERT_EQ(dong, -1);

  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    TListBox* list = d.FChimeList;
    const int withDong = IndexOf(list, "Charm");
    const int without = IndexOf(list, "Air");
    // A row is laid out as 2 pixels, the chime glyph, 1 pixel, the bell, 1 pixel and the name. The
    // asserted 19 and 33 follow from glyphs 16 and 13 wide: 2 + 16 + 1 = 19 and 19 + 13 + 1 = 33.
    const int bellX = 2 + d.FChimeGlyph->Width() + 1;
    const int textX = bellX + d.FBellGlyph->Width() + 1;
    ASSERT_EQ(bellX, 19);
    ASSERT_EQ(textX, 33);

    QImage normal = ItemPicture(list, withDong);
    EXPECT_TRUE(ShowsGlyph(normal, *d.FChimeGlyph, 2, 0));
    EXPECT_FALSE(ShowsGlyph(normal, *d.FBellGlyph, bellX, 0)) << "no bell with the style Normal";

    // The bell needs both a ships' bells style and a set with a dong part. The same row is drawn
    // again after only the style has changed.
    Choose(d.FStyleBox, "Ships Bells - Standard");
    QImage withBell = ItemPicture(list, withDong);
    EXPECT_TRUE(ShowsGlyph(withBell, *d.FChimeGlyph, 2, 0));
    EXPECT_TRUE(ShowsGlyph(withBell, *d.FBellGlyph, bellX, 0));
    QImage gap = ItemPicture(list, without);
    EXPECT_TRUE(ShowsGlyph(gap, *d.FChimeGlyph, 2, 0));
    // A set without a dong part keeps the bell's place empty, so its name starts at 33 like the
    // others.
    EXPECT_TRUE(Blank(gap, 2 + d.FChimeGlyph->Width(), textX, Qt::white)) << "the gap keeps the names aligned";
    // Something must be drawn from there on, or an entirely empty row would pass the check above.
    EXPECT_FALSE(Blank(gap, textX, gap.width(), Qt::white)) << "the name follows the gap";

    QImage dial = ItemPicture(d.FDialList, IndexOf(d.FDialList, "Gem"));
    EXPECT_TRUE(ShowsGlyph(dial, *d.FDialGlyph, 2, 0));
  });
}

TEST_F(DialogTest, StyleBoxShowsTheBellBeforeTheShipsBellsStyles) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    for (int index : {0, 1, 2}) {
      d.FStyleBox->SetItemIndex(index);
      const QImage shot = NativeWidgetOf(d.FStyleBox)->grab().toImage();
      bool found = false;
      // The test does not fix where the bell stands, so it is looked for at each height at which
      // it fits whole and at the first 12 columns. Only the first style, "Normal", must show none.
      for (int y = 0; y + d.FBellGlyph->Height() <= shot.height() && !found; ++y)
        for (int x = 0; x < 12 && !found; ++x) found = ShowsGlyph(shot, *d.FBellGlyph, x, y);
      EXPECT_EQ(found, index >= 1) << d.FStyleBox->Items(index);
    }
  });
}

// Each large glyph is its own drawing at twice the size in the small one's
// colours, on the same background: no copy with every pixel doubled.
TEST_F(DialogTest, LargeGlyphsAreTheSmallOnesDrawnAtTwiceTheSize) {
  const TTocsalDialog& d = *dialog;
  const std::pair<const TBitmap*, const TBitmap*> pairs[] = {
      {d.FChimeGlyph.get(), d.FChimeGlyph2x.get()},
      {d.FBellGlyph.get(), d.FBellGlyph2x.get()},
      {d.FDialGlyph.get(), d.FDialGlyph2x.get()}};
  for (const auto& [small, large] : pairs) {
    ASSERT_FALSE(small->Empty());
    ASSERT_EQ(large->Width(), 2 * small->Width());
    ASSERT_EQ(large->Height(), 2 * small->Height());
    EXPECT_EQ(large->TransparentColor, small->TransparentColor);
    // All pixels of the small glyph are collected, transparent ones included, so the background of
    // the large glyph passes the colour check as well.
    std::vector<TColor> palette;
    for (int y = 0; y < small->Height(); ++y)
      for (int x = 0; x < small->Width(); ++x) palette.push_back(small->Pixel(x, y));
    bool doubled = true;
    for (int y = 0; y < large->Height(); ++y)
      for (int x = 0; x < large->Width(); ++x) {
        const TColor c = large->Pixel(x, y);
        EXPECT_NE(std::find(palette.begin(), palette.end(), c), palette.end()) << x << "," << y;
        // Pixel (5, 3) of the large glyph would come from (2, 1) in a doubled copy. A single pixel
        // that differs is enough to show a drawing of its own.
        doubled = doubled && c == small->Pixel(x / 2, y / 2);
      }
    EXPECT_FALSE(doubled) << small->Width() << "x" << small->Height();
  }
}

// On a screen at 150 % or more the lists draw the large glyphs at the
// screen's pixels: at 200 % pixel for pixel, between averaged over the
// row's background; below, the glyph itself.
// Run again at 1.5 and 2 (dialog_glyphs_*).
TEST_F(DialogTest, GlyphsAreDrawnAtTheScreensPixels) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    const double ratio = d.FForm->PixelRatio();
    // Turns the list's units into pixels of the screen, rounded to the nearest: at 1.5 a width of
    // 16 becomes 24 pixels.
    const auto device = [&](int units) { return int(std::lround(units * ratio)); };
    for (TListBox* list : {d.FChimeList, d.FDialList}) {
      const TBitmap& small = list == d.FChimeList ? *d.FChimeGlyph : *d.FDialGlyph;
      const TBitmap& large = list == d.FChimeList ? *d.FChimeGlyph2x : *d.FDialGlyph2x;
      list->SetTopIndex(0);
      // With nothing selected the first row has its plain white background, which the colour
      // comparison below takes for granted.
      list->SetItemIndex(-1);
      const QWidget* viewport = static_cast<QListWidget*>(NativeWidgetOf(list))->viewport();
      const QImage shot = NativeWidgetOf(list)->grab().toImage();
      // One pixel of difference is allowed for rounding at ratios that are not whole.
      ASSERT_NEAR(shot.width(), device(list->Width()), 1);
      const TRect r = list->ItemRect(0);
      const QImage item = shot.copy(device(viewport->x() + r.Left), device(viewport->y() + r.Top),
                                    device(r.Width()), device(r.Height()));
      if (ratio < 1.5) {
        EXPECT_TRUE(ShowsGlyph(item, small, 2, 0));
        continue;
      }
      if (ratio == 2) {
        // The glyph starts 2 units into the row, which is 4 pixels at a ratio of 2.
        EXPECT_TRUE(ShowsGlyph(item, large, 4, 0));
        continue;
      }
      // Each pixel of the glyph's place lies within the colours of the large
      // glyph's pixels it covers (over the white row), channel by channel.
      const int w = device(small.Width()), h = device(small.Height());
      // A transparent pixel of the large glyph counts as white, because the white row is what
      // shows through and is averaged in.
      const auto behind = [&](int x, int y) {
        const TColor c = large.Pixel(x, y);
        return c == large.TransparentColor ? clWhite : c;
      };
      int outside = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const QColor got = item.pixelColor(device(2) + x, y);
          const int got3[3] = {got.red(), got.green(), got.blue()};
          // The bounds start crossed over, so the first pixel looked at sets both of them.
          int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
          // Finds the pixels of the large glyph that this screen pixel covers, in whole numbers.
          // With a side of 32 drawn at 24, position 1 starts at 32 / 24 = 1 and goes on while ly *
          // 24 < 64, so it covers 1 and 2.
          for (int ly = y * large.Height() / h; ly * h < (y + 1) * large.Height(); ++ly)
            for (int lx = x * large.Width() / w; lx * w < (x + 1) * large.Width(); ++lx) {
              const TColor c = behind(lx, ly);
              const int c3[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
              for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], c3[k]), high[k] = std::max(high[k], c3[k]);
            }
          // One step of leeway on each side allows for rounding in the averaging. Misses are added
          // up over all pixels and channels and reported once.
          for (int k = 0; k < 3; ++k) outside += got3[k] < low[k] - 1 || got3[k] > high[k] + 1;
        }
      EXPECT_EQ(outside, 0) << "of " << w << "x" << h << " pixels";
      // The colour bounds alone do not rule out the small glyph, so its exact pixels are ruled out
      // here.
      EXPECT_FALSE(ShowsGlyph(item, small, device(2), 0));
    }
  });
}

TEST_F(DialogTest, ChimeStatusShowsTheChimeBeingSounded) {
  struct Row {
    int value;
    bool failed;
    const char* caption;
    TColor colour;
    int cursor;
  };
  // A negative value is shown as the intro whatever its size, a positive one as the number of the
  // dong, and 0 is rest even with the failure flag set. The rest row after the failure shows that
  // the colour and cursor of a failure are taken back.
  const Row rows[] = {
      {-1, false, "Chimes (Chiming - Intro)", RGB(255, 255, 230), crAppStart},
      {3, false, "Chimes (Chiming - Dong3)", RGB(255, 255, 230), crAppStart},
      {2, true, "Chimes - Failed to sound chime", RGB(255, 230, 230), crNoDrop},
      {0, false, "Chimes", clWhite, crHandPoint},
      {-4, false, "Chimes (Chiming - Intro)", RGB(255, 255, 230), crAppStart},
      {0, true, "Chimes", clWhite, crHandPoint},
  };
  for (const Row& row : rows) {
    // Through the clock's own event, as the scheduler reports.
    clock->NotifyChime(row.value, row.failed);
    EXPECT_EQ(dialog->FChimesLabel->Caption(), row.caption) << row.value;
    EXPECT_EQ(dialog->FChimeList->Color(), row.colour) << row.value;
    EXPECT_EQ(dialog->FChimeList->Cursor(), row.cursor) << row.value;
  }
}

TEST_F(DialogTest, AFailureReportWhileShownLetsPendingMessagesRunFirst) {
  WhileShown([&] {
    bool ran = false;
    // Nothing in this test runs the event loop between here and the check, so the timer can fire
    // only if the report itself lets events through. Code that reports a failure has to expect
    // other handlers to run inside the call.
    QTimer::singleShot(0, [&] { ran = true; });
    clock->NotifyChime(3, true);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialog->FChimesLabel->Caption(), "Chimes - Failed to sound chime");
  });
}

TEST_F(DialogTest, TheWindowIsMadeWhenTheDialogIsFirstShown) {
  // A fresh dialog replaces the fixture's, because the test needs one whose window has not been
  // made yet.
  dialog = std::make_unique<TTocsalDialog>();
  int activated = 0;
  dialog->SetClock(clock);
  // There is no form to hold the handler yet, so the dialog has to keep it and pass it on when the
  // form is made.
  dialog->SetOnActivate([&](TObject*) { ++activated; });
  EXPECT_EQ(dialog->FForm, nullptr);
  // Chimes while it has never been opened show nowhere and harm nothing.
  clock->NotifyChime(3, true);
  clock->NotifyChime(0, false);
  EXPECT_EQ(dialog->FForm, nullptr);

  TForm* first = nullptr;
  WhileShown([&] {
    // The pointer is only borrowed for the comparison below: closing hides the form, and opening
    // again must use the same one.
    first = dialog->FForm.get();
    EXPECT_TRUE(first->Visible());
    EXPECT_TRUE(first->OnActivate) << "the handler given before the window existed";
    EXPECT_EQ(dialog->FChimesLabel->Caption(), "Chimes");
    EXPECT_GT(dialog->FChimeList->Count(), 1);
    EXPECT_EQ(dialog->FChimeList->Items(dialog->FChimeList->ItemIndex()), clock->FChimeName);
  });
  WhileShown([&] { EXPECT_EQ(dialog->FForm.get(), first) << "made once"; });

  // Hidden before it was ever shown: nothing to hide, the clock let go.
  auto unopened = std::make_unique<TTocsalDialog>();
  unopened->SetClock(clock);
  unopened->SetOnActivate([](TObject*) {});
  // Hiding also undoes the two ties made above, the activation handler and the clock's status
  // event. This has to work without a window and must not create one.
  unopened->HideDialog();
  EXPECT_FALSE(unopened->OnActivate());
  EXPECT_FALSE(clock->FOnChimeStatus);
  EXPECT_EQ(unopened->FForm, nullptr);
}

TEST(TocsalDialogInstance, MadeOnceAndClearedWhenReleased) {
  UsePrivateHome();
  TTocsalDialog* first = TocsalDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TocsalDialog(), first);
  EXPECT_EQ(first->FClock, nullptr);
  ReleaseTocsalDialog();
  // Not compared with the first pointer, since a new object may land at the same address. The test
  // asks only that there is an instance again and that it stays the same.
  TTocsalDialog* second = TocsalDialog();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TocsalDialog(), second);
  // The instance outlives the test unless it is released, so it is released here to leave none
  // behind for the tests that follow.
  ReleaseTocsalDialog();
}

}  // namespace

// The volume bar moves by the size bar's keys over 0 to 100 and sets the
// chime volume at once; the quiet hours and the night volume follow their
// controls, which are greyed where they cannot act; the defaults end all.
TEST_F(DialogTest, VolumeAndQuietHoursShowAndChangeTheClock) {
  WhileShown([&] {
    TTocsalDialog& d = *dialog;
    auto shown = [](const TControl* c) { return c->AccessibleName(); };
    EXPECT_EQ(shown(d.FVolumeLabel), "Volume 100%");
    QApplication::setActiveWindow(NativeWidgetOf(d.FForm.get()));
    NativeWidgetOf(d.FVolumeBar)->setFocus();
    // As with the size bar the keys build on one another: 0, 1, 11, 100, 99, 89. The clock is left
    // at 89, so restoring the defaults at the end has a volume to reset.
    const struct {
      Qt::Key key;
      int volume;
    } keys[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_PageUp, 11},
                {Qt::Key_End, 100}, {Qt::Key_Left, 99}, {Qt::Key_PageDown, 89}};
    for (const auto& k : keys) {
      QTest::keyClick(QApplication::focusWidget(), k.key);
      EXPECT_EQ(clock->FVolume, k.volume) << QKeySequence(k.key).toString().toStdString();
      EXPECT_EQ(shown(d.FVolumeLabel), "Volume " + std::to_string(k.volume) + "%");
    }

    // Off: the lists offer 22:00 to 07:00, greyed.
    EXPECT_FALSE(d.FQuietCheck->Checked());
    EXPECT_EQ(d.FQuietFromBox->Items(d.FQuietFromBox->ItemIndex()), "22:00");
    EXPECT_EQ(d.FQuietToBox->Items(d.FQuietToBox->ItemIndex()), "07:00");
    // One entry for each half hour of the day, 24 * 2.
    EXPECT_EQ(d.FQuietFromBox->Count(), 48);
    EXPECT_EQ(d.FNightBox->Items(0), "Silent");
    EXPECT_EQ(d.FNightBox->Items(9), "90 %");
    for (TControl* c : {(TControl*)d.FQuietFromBox, (TControl*)d.FQuietToBox, (TControl*)d.FNightBox})
      EXPECT_FALSE(c->Enabled());
    // Ticking the box hands the clock the times the greyed lists were already offering, without a
    // choice in either of them.
    d.FQuietCheck->Click();
    EXPECT_EQ(clock->FQuietFrom, 22 * 60);
    EXPECT_EQ(clock->FQuietTo, 7 * 60);
    for (TControl* c : {(TControl*)d.FQuietFromBox, (TControl*)d.FQuietToBox, (TControl*)d.FNightBox})
      EXPECT_TRUE(c->Enabled());
    // An index stands for that many half hours after midnight: 13 * 30 = 390 minutes, which is
    // 06:30.
    d.FQuietToBox->SetItemIndex(13);
    // Setting the index from code raises no event, so the handler is called by hand, as a user's
    // choice would call it.
    d.FQuietToBox->OnClick(d.FQuietToBox);
    EXPECT_EQ(clock->FQuietTo, 6 * 60 + 30);
    // The entries go up in tens from silent at 0, so index 3 is a night volume of 30.
    d.FNightBox->SetItemIndex(3);
    d.FNightBox->OnClick(d.FNightBox);
    EXPECT_EQ(clock->FNightVolume, 30);

    // Sound Chimes off greys every one of them.
    d.FSoundCheck->Click();
    for (TControl* c : {(TControl*)d.FVolumeBar, (TControl*)d.FQuietCheck, (TControl*)d.FQuietFromBox,
                        (TControl*)d.FQuietToBox, (TControl*)d.FNightBox})
      EXPECT_FALSE(c->Enabled());
    // With the sound on the quiet hours can be clicked again, and clearing the box must remove
    // them from the clock and not only grey their lists.
    d.FSoundCheck->Click();
    d.FQuietCheck->Click();
    EXPECT_FALSE(clock->QuietHoursSet());

    // Quiet hours and a silence of an hour are switched on once more, so that the defaults have
    // both of them to end.
    d.FQuietCheck->Click();
    clock->SilenceForMinutes(60);
    AnswerNextMessageBox(QMessageBox::Yes);
    d.FDefaultsButton->Click();
    EXPECT_EQ(clock->FVolume, 100);
    EXPECT_FALSE(clock->QuietHoursSet());
    EXPECT_EQ(clock->FNightVolume, 0);
    EXPECT_FALSE(clock->Silenced());
    EXPECT_EQ(d.FVolumeBar->Position(), 100);
    EXPECT_FALSE(d.FQuietCheck->Checked());
    EXPECT_EQ(d.FNightBox->ItemIndex(), 0);
  });
}
