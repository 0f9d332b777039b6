#include <string>
#include <vector>

#include "helpfixture.h"
#include "resources/help/helptext.h"
#include "support/help.h"

namespace {

using HtmlPage = HelpFixture;

// The page frame around a topics list and a body, written out by hand from
// the page pieces.
std::string Page(const std::string& title, const std::string& topics, const std::string& body) {
  return "<html>\r\n<head>\r\n <title>" + title + "</title>\r\n" +
         " <meta name=\"generator\" content=\"textloom - Orvak Enterprises\">\r\n" +
         "</head>\r\n\r\n<body bgcolor=white text=black link=blue alink=red>\r\n\r\n" +
         "<h1>" + title + "</h1>\r\n\r\n" +
         "<table border=0 width=100%>\r\n<td align=left valign=top width=35%>\r\n\r\n" +
         "<b>Topics</b><br>\r\n" + topics + "\r\n</td>\r\n" +
         "<td align=left valign=top width=65%>\r\n\r\n" + body + "</td>\r\n</table>\r\n\r\n" +
         "</body>\r\n</html>\r\n";
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  std::size_t start = text.find(from);
  if (start == std::string::npos) return {};
  start += from.size();
  return text.substr(start, text.find(to, start) - start);
}

TEST_F(HtmlPage, EveryPieceInPlace) {
  const std::string text =
      "Title <T>\r\n\r\nFirst\r\nsee http://a.example/x and ftp://b.example/y\r\n\r\nmore\r\n\r\n\r\n"
      "<Second>\r\nend https://c.example/z";
  const std::string topics =
      "1. <a href=\"#1\">First</a><br>\r\n"
      "2. <a href=\"#2\">&lt;Second&gt;</a><br>\r\n";
  const std::string body =
      "<b>1. <a name=\"1\">First</a></b>\r\n<p>\r\n"
      "see <a href=\"http://a.example/x\">http://a.example/x</a> and "
      "<a href=\"ftp://b.example/y\">ftp://b.example/y</a><br>\r\n"
      "<br>\r\n"
      "more<br>\r\n"
      "<br>\r\n"
      "</p>\r\n\r\n"
      "<b>2. <a name=\"2\">&lt;Second&gt;</a></b>\r\n<p>\r\n"
      "end <a href=\"https://c.example/z\">https://c.example/z</a><br>\r\n"
      "</p>\r\n\r\n";
  EXPECT_EQ(TextToHtml(text), Page("Title <T>", topics, body));
}

TEST_F(HtmlPage, NoNonEmptyLineGivesAnUntitledEmptyPage) {
  for (const char* text : {"", "\r\n", "\r\n\r\n\r\n", "\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(TextToHtml(text), Page("Untitled", "", ""));
  }
}

TEST_F(HtmlPage, HeadingIsEscapedInBothPlacesButTheTitleIsNot) {
  const std::string page = TextToHtml("A <b> & title\r\nUse <x> & y\r\nbody \"q\"\r\n");
  EXPECT_EQ(Between(page, "<title>", "</title>"), "A <b> & title");
  EXPECT_EQ(Between(page, "<h1>", "</h1>"), "A <b> & title");
  EXPECT_NE(page.find("1. <a href=\"#1\">Use &lt;x&gt; & y</a><br>"), std::string::npos);
  EXPECT_NE(page.find("<b>1. <a name=\"1\">Use &lt;x&gt; & y</a></b>"), std::string::npos);
  EXPECT_NE(page.find("body \"q\"<br>"), std::string::npos);
}

TEST_F(HtmlPage, TwoEmptyLinesEndATopicAndOneDoesNot) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> headings;
  } cases[] = {
      {"one empty line stays in the topic", "T\r\nH\r\nbody\r\n\r\nstill body\r\n", {"H"}},
      {"two empty lines start a new topic", "T\r\nH\r\nbody\r\n\r\n\r\nlooks like body\r\n", {"H", "looks like body"}},
      {"three empty lines are as two", "T\r\nH\r\nb\r\n\r\n\r\n\r\nNext\r\nb\r\n", {"H", "Next"}},
      {"the first topic may follow the title at once", "T\nH1\nb\n\n\nH2\n", {"H1", "H2"}},
      {"a heading right after the title's empty lines", "\r\nT\r\n\r\n\r\n\r\nH\r\n", {"H"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = TextToHtml(c.text);
    std::string topics;
    for (std::size_t i = 0; i < c.headings.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      topics += n + ". <a href=\"#" + n + "\">" + c.headings[i] + "</a><br>\r\n";
      EXPECT_NE(page.find("<b>" + n + ". <a name=\"" + n + "\">" + c.headings[i] + "</a></b>"), std::string::npos);
    }
    EXPECT_EQ(Between(page, "<b>Topics</b><br>\r\n", "\r\n</td>"), topics);
  }
}

TEST_F(HtmlPage, StoredTextListsTheEightTopicsInOrder) {
  const std::string text = DecodeBase64(StoredHelpText());
  ASSERT_EQ(text, HelpSourceWithCrLf());
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Tocsal - Orvak Enterprises");

  const std::string page = TextToHtml(text);
  EXPECT_EQ(Between(page, "<title>", "</title>"), "Tocsal - Orvak Enterprises");
  const char* const headings[] = {"About",          "Information",     "Program Features", "Position Tocsal",
                                  "Important Settings", "Time Adjustment", "Sound Check",      "License Agreement"};
  std::string topics;
  std::size_t lastHead = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i + 1);
    topics += n + ". <a href=\"#" + n + "\">" + headings[i] + "</a><br>\r\n";
    const std::size_t head = page.find("<b>" + n + ". <a name=\"" + n + "\">" + headings[i] + "</a></b>");
    EXPECT_NE(head, std::string::npos) << headings[i];
    EXPECT_GT(head, lastHead) << headings[i];
    lastHead = head;
  }
  EXPECT_EQ(Between(page, "<b>Topics</b><br>\r\n", "\r\n</td>"), topics);
  EXPECT_EQ(page.find("<a name=\"9\">"), std::string::npos);
  // Every paragraph that opens is closed.
  EXPECT_EQ(page.find("<b>9."), std::string::npos);
  std::size_t opened = 0, closed = 0;
  for (std::size_t at = 0; (at = page.find("<p>", at)) != std::string::npos; ++at) ++opened;
  for (std::size_t at = 0; (at = page.find("</p>", at)) != std::string::npos; ++at) ++closed;
  EXPECT_EQ(opened, 8u);
  EXPECT_EQ(closed, 8u);
}

// The text a user reads names the places and facts of the system the
// program runs on, and of no other.
TEST(StoredHelpText, NamesThePlacesOfItsOwnSystemOnly) {
#ifdef _WIN32
  const bool windows = true;
#else
  const bool windows = false;
#endif
  const std::string text = DecodeBase64(StoredHelpText());
  const struct {
    const char* words;
    bool onLinux, onWindows;
  } cases[] = {
      {"~/.local/share/applications", true, false},
      {"autostart folder", true, false},
      {"/usr/share/sounds/sf2", true, false},
      {".sf2", true, false},
      {"sound font", true, false},
      {"timgm6mb-soundfont", true, false},
      {"System/Critical/Settings/Tocsal.INI", true, false},
      {"System/Help", true, false},
      {"your desktop's", true, false},
      {"%APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs", false, true},
      {"Startup folder of your Start menu", false, true},
      {"System\\Critical\\Settings\\Tocsal.INI", false, true},
      {"System\\Help", false, true},
      {"synthesizer of Windows", false, true},
      {"program Windows uses for MIDI files", false, true},
      // The marks of the readable source never reach the text.
      {"linux|", false, false},
      {"windows|", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text.find(c.words) != std::string::npos, windows ? c.onWindows : c.onLinux) << c.words;
}

TEST(LinkAddresses, EveryAddressOfALineBecomesOneLink) {
  const struct {
    const char* line;
    const char* linked;
  } cases[] = {
      {"no address here", "no address here"},
      {"", ""},
      {"http://a.example/x https://b.example/y",
       "<a href=\"http://a.example/x\">http://a.example/x</a> <a href=\"https://b.example/y\">https://b.example/y</a>"},
      {"at the end https://c.example/z", "at the end <a href=\"https://c.example/z\">https://c.example/z</a>"},
      {"HTTP://UP.example/ and Ftp://f.example/",
       "<a href=\"HTTP://UP.example/\">HTTP://UP.example/</a> and <a href=\"Ftp://f.example/\">Ftp://f.example/</a>"},
      {"ends at a CR http://d.example/\r", "ends at a CR <a href=\"http://d.example/\">http://d.example/</a>\r"},
      {"glued:http://e.example/a(b)", "glued:<a href=\"http://e.example/a(b)\">http://e.example/a(b)</a>"},
      {"scheme only https://", "scheme only <a href=\"https://\">https://</a>"},
      {"not a scheme http:/x mailto:y", "not a scheme http:/x mailto:y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LinkAddresses(c.line), c.linked);
  }
}

}  // namespace
