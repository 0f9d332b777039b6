#include <QTest>

#include <fstream>
#include <sstream>

#include "aboutfixture.h"
#include "platform/linux/native.h"
#include "platform/screencursor.h"
#include "platform/winconst.h"

namespace {

struct TRow {
  std::string caption;
  std::string value;
};

std::vector<TRow> RowTexts(const TCompactSplash& box) {
  std::vector<TRow> rows;
  for (int row = 0; row < 5; ++row) rows.push_back({box.FCaptions[row]->Caption(), box.FValues[row]->Caption()});
  return rows;
}

void ExpectRows(const TCompactSplash& box, const std::vector<TRow>& expected) {
  const std::vector<TRow> rows = RowTexts(box);
  for (int row = 1; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rows[row].caption, expected[row].caption);
    EXPECT_EQ(rows[row].value, expected[row].value);
  }
}

TEST_F(AboutTest, RowsStackUpFromTenPixelsAboveTheBottom) {
  MakeBox();
  WhileShown([&] {
    EXPECT_EQ(box->FForm->ClientWidth(), 400);
    EXPECT_EQ(box->FForm->ClientHeight(), 322);
    EXPECT_EQ(box->FForm->Caption(), "About Tocsal");
    ExpectRows(*box, {{},
                      {"Version: ", "2.00.290"},
                      {"Note: ", "(Free chiming clock)"},
                      {"Copyright (C) 2026 Orvak Enterprises. All rights reserved", " "},
                      {"Web Site: ", "https://www.example.org/"}});

    // Row 0 stays hidden: the product name is not shown.
    EXPECT_FALSE(box->FCaptions[0]->Visible());
    EXPECT_FALSE(box->FValues[0]->Visible());
    int bottom = 322 - 10;
    for (int row = 4; row >= 1; --row) {
      SCOPED_TRACE(row);
      const TLabel* caption = box->FCaptions[row];
      const TLabel* value = box->FValues[row];
      ASSERT_TRUE(caption->Visible());
      ASSERT_TRUE(value->Visible());
      EXPECT_GT(value->Height(), 0);
      EXPECT_EQ(value->Bottom(), bottom);
      EXPECT_EQ(caption->Top(), value->Top());
      EXPECT_EQ(caption->Left(), 10);
      EXPECT_EQ(value->Left(), caption->Left() + caption->Width());
      EXPECT_GT(caption->Width(), 0);
      EXPECT_TRUE(caption->Font().Bold);
      EXPECT_EQ(caption->Font().Size, 8);
      EXPECT_EQ(caption->Font().Color, clBlack);
      bottom = value->Top();
    }
    // Row 1 is the top row.
    for (int row = 2; row <= 4; ++row) EXPECT_GT(box->FValues[row]->Top(), box->FValues[1]->Top());
    EXPECT_TRUE(box->FValues[4]->Font().Underline);
    EXPECT_EQ(box->FValues[4]->Cursor(), crHandPoint);
    EXPECT_FALSE(box->FValues[2]->Font().Underline);
  });
}

TEST_F(AboutTest, ProductNameRowWhenSwitchedOn) {
  MakeBox();
  box->FShowName = 1;
  WhileShown([&] {
    EXPECT_EQ(box->FCaptions[0]->Caption(), "Tocsal");
    ASSERT_TRUE(box->FValues[0]->Visible());
    EXPECT_EQ(box->FValues[0]->Bottom(), box->FValues[1]->Top());
  });
}

TEST_F(AboutTest, TheWindowIsMadeOnTheFirstShowingWithThePictureGivenBefore) {
  MakeBox();
  EXPECT_EQ(box->FForm, nullptr);
  // What may come before the first showing finds no window and harms nothing.
  box->CloseBox(0);
  box->LinkClick(nullptr);
  box->Detach();
  EXPECT_EQ(box->FForm, nullptr);
  WhileShown([&] {
    ASSERT_NE(box->FImage, nullptr);
    EXPECT_EQ(box->FImage->Width(), 400);
    EXPECT_EQ(box->FImage->Height(), 322);
    EXPECT_EQ(box->FImage->Left(), 0);
    EXPECT_EQ(box->FImage->Top(), 0);
  });
}

TEST_F(AboutTest, EscAndTheCloseButtonCloseTheBoxAndItShowsAgain) {
  MakeBox();
  int shown = 0;
  box->FOnShow = [&](TObject*) { ++shown; };

  WhileShown([&] { QTest::keyClick(NativeWidgetOf(box->FForm), Qt::Key_Escape); });
  EXPECT_EQ(box->FForm->ModalResult, mrCancel);

  WhileShown([&] {
    EXPECT_TRUE(box->FForm->Visible());
    NativeWidgetOf(box->FForm)->close();
  });

  WhileShown([&] { EXPECT_TRUE(box->FForm->Visible()); });
  EXPECT_EQ(shown, 3);
}

TEST_F(AboutTest, LinkOpensOnceAndAClickWhileItIsRedDoesNothing) {
  MakeBox();
  std::vector<TColor> colourWhileOpening;
  std::vector<int> cursorWhileOpening;
  SetOpenDocumentHook([&](const std::string& target) {
    opened.push_back(target);
    colourWhileOpening.push_back(box->FValues[4]->Font().Color);
    cursorWhileOpening.push_back(ScreenCursor());
    // The impatient second click.
    QTest::mouseClick(NativeWidgetOf(box->FValues[4]), Qt::LeftButton);
    colourWhileOpening.push_back(box->FValues[4]->Font().Color);
  });
  WhileShown([&] {
    QTest::mouseClick(NativeWidgetOf(box->FValues[4]), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.org/"});
    EXPECT_EQ(colourWhileOpening, (std::vector<TColor>{clRed, clRed}));
    EXPECT_EQ(cursorWhileOpening, std::vector<int>{crAppStart});
    EXPECT_EQ(box->FValues[4]->Font().Color, clBlack);
    EXPECT_EQ(ScreenCursor(), crDefault);

    // Other labels open nothing; a later click on the link opens it again.
    QTest::mouseClick(NativeWidgetOf(box->FCaptions[4]), Qt::LeftButton);
    QTest::mouseClick(NativeWidgetOf(box->FValues[2]), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);
    QTest::mouseClick(NativeWidgetOf(box->FValues[4]), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(box->FForm->Visible());
  });
}

TEST_F(AboutTest, YearLineNeverShowsAYearBefore2002) {
  const struct {
    int year;
    const char* line;
  } cases[] = {
      {1999, "Copyright (C) 2002 Orvak Enterprises. All rights reserved"},
      {2002, "Copyright (C) 2002 Orvak Enterprises. All rights reserved"},
      {2031, "Copyright (C) 2031 Orvak Enterprises. All rights reserved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    UseYear(c.year);
    MakeBox();
    EXPECT_EQ(ScrambleText(box->FLineText, 0), c.line);
    EXPECT_EQ(box->CurrentYear(2002), std::max(c.year, 2002));
    EXPECT_EQ(box->CurrentYear(1990), c.year);
    box->Release();
    box = nullptr;
  }
}

TEST_F(AboutTest, TextsAreHeldScrambled) {
  MakeBox();
  for (const std::string* held : {&box->FNoteText, &box->FLineText, &box->FProductName, &box->FVersionText,
                                  &box->FLinkText}) {
    const std::string plain = ScrambleText(*held, 0);
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(held->find(plain), std::string::npos) << plain;
  }
  EXPECT_EQ(ScrambleText(box->FLinkText, 0), "https://www.example.org/");
}

TEST_F(AboutTest, GermanTranslatesTitleAndCaptionsButNotVersionLinkOrYear) {
  const std::filesystem::path built = home_ / "language.ll2";
  const std::string command =
      std::string(LANGTOOL_PATH) + " '" + GERMAN_SOURCE + "' '" + built.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::filesystem::copy_file(built, DataPath("System\\Critical\\Language") + "language.ll2");
  ReleaseLanguage();

  MakeBox();
  WhileShown([&] {
    EXPECT_EQ(box->FForm->Caption(), "\xC3\x9C" "ber Tocsal");
    ExpectRows(*box, {{},
                      {"Programmversion: ", "2.00.290"},
                      {"Hinweis: ", "(Freie Schlaguhr)"},
                      {"Copyright (C) 2026 Orvak Enterprises. Alle Rechte vorbehalten", " "},
                      {"Webseite: ", "https://www.example.org/"}});
  });
}

TEST_F(AboutTest, DetachForgetsTheShowHandler) {
  MakeBox();
  int shown = 0;
  box->FOnShow = [&](TObject*) { ++shown; };
  box->Detach();
  EXPECT_FALSE(box->FOnShow);
  WhileShown([] {});
  EXPECT_EQ(shown, 0);
}

TEST_F(AboutTest, CloseBoxServesMessagesWhileItWaits) {
  MakeBox();
  bool served = false;
  WhileShown([&] {
    QTimer::singleShot(100, [&] { served = true; });
    box->CloseBox(1);
    EXPECT_TRUE(served);
  });
  EXPECT_EQ(box->FForm->ModalResult, mrCancel);
}

}  // namespace
