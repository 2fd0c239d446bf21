/*
 * Checks base64 against known vectors, then builds whole pages in memory with html_page and
 * searches the returned string for the fragments that escaping and template filling must produce.
 */
#include "export/htmlpage.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto& [in, out] : cases)
        EXPECT_EQ(base64(bytes(in)), out) << in;
    // Bytes above 7Fh and a zero: the 24 bits split into 63, 63, 56 and 0, so "/", "/", "4", "A"
    // without padding.
    EXPECT_EQ(base64({0xFF, 0xFE, 0x00}), "//4A");
}

TEST(HtmlPage, FillsTheTemplateOnceAndKeepsTheScriptsWhole)
{
    // A loader that holds what would end its script element, and a mark.
    const std::string loader = "var a = \"</script><b>\"; // @INTRO@ </SCRIPT";
    std::string page = html_page("DEMO.EXE", {{"DEMO.EXE", bytes("MZ")}, {"DEMO.MOD", bytes("foo")}}, loader,
                                 bytes("\0asm"));
    EXPECT_EQ(page.find("@TITLE@"), std::string::npos);
    EXPECT_EQ(page.find("@LOADER@"), std::string::npos);
    EXPECT_NE(page.find("<title>DEMO.EXE</title>"), std::string::npos);
    // The loader's own @INTRO@ must survive, so inserted text is not searched for marks again;
    // "<\/" is still "</" inside a JavaScript string.
    EXPECT_NE(page.find("var a = \"<\\/script><b>\"; // @INTRO@ <\\/SCRIPT"), std::string::npos);
    EXPECT_NE(page.find("{ name: \"DEMO.EXE\", data: \"TVo=\" }"), std::string::npos);
    EXPECT_NE(page.find("{ name: \"DEMO.MOD\", data: \"Zm9v\" }"), std::string::npos);
    // Only the page's own script elements end.
    size_t ends = 0;
    for (size_t at = 0; (at = page.find("</script>", at)) != std::string::npos; ++at)
        ++ends;
    EXPECT_EQ(ends, 2u);
}

TEST(HtmlPage, NamesAreTextAndStrings)
{
    std::string page = html_page("A<B>&\"C", {}, "", {});
    EXPECT_NE(page.find("<title>A&lt;B&gt;&amp;\"C</title>"), std::string::npos);
    EXPECT_NE(page.find("program: \"A\\u003cB\\u003e\\u0026\\\"C\""), std::string::npos);
}

}  // namespace
