// Text from outside (file names, script lines, stored strings) in a trace line: escaped so that it
// can neither break the line nor garble it, and so that every line is valid UTF-8, as the
// embedding interface promises its callbacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Trace.h"

namespace trace = engine::trace;
using namespace std::string_literals;

TEST(TraceEscape, EscapesWhatCouldBreakOrGarbleALine) {
    const struct {
        std::string text, escaped, quoted;
    } cases[] = {
        {"", "", R"("")"},
        {"Draw_Pencil1.png", "Draw_Pencil1.png", R"("Draw_Pencil1.png")"},
        {"two words ~", "two words ~", R"("two words ~")"},
        // the quote is escaped only inside quotes; the backslash everywhere, so that no text
        // can pass for an escape
        {R"(say "hi")", R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\b)", R"(a\\b)", R"("a\\b")"},
        {R"(\x41)", R"(\\x41)", R"("\\x41")"},
        // line breaks, the tab and every other control byte
        {"a\nb", R"(a\nb)", R"("a\nb")"},
        {"a\r\nb", R"(a\r\nb)", R"("a\r\nb")"},
        {"a\tb", R"(a\tb)", R"("a\tb")"},
        {"nul\0here"s, R"(nul\x00here)", R"("nul\x00here")"},
        {"\x01\x1f", R"(\x01\x1f)", R"("\x01\x1f")"},
        {"\x1b[31mred", R"(\x1b[31mred)", R"("\x1b[31mred")"},
        {"\v\f", R"(\x0b\x0c)", R"("\x0b\x0c")"},
        {"del\x7f", R"(del\x7f)", R"("del\x7f")"},
        // well-formed UTF-8 as it is: two, three and four bytes
        {"b\xc3\xa9" "b\xc3\xa9", "b\xc3\xa9" "b\xc3\xa9", "\"b\xc3\xa9" "b\xc3\xa9\""},
        {"\xe2\x82\xac", "\xe2\x82\xac", "\"\xe2\x82\xac\""},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
        {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\"\xef\xbf\xbf\xf4\x8f\xbf\xbf\""},
        // every byte of what is not UTF-8 as \xHH: a stray continuation byte, bytes no UTF-8
        // has, an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut short
        {"\x80", R"(\x80)", R"("\x80")"},
        {"\xff\xfe", R"(\xff\xfe)", R"("\xff\xfe")"},
        {"\xc0\xaf", R"(\xc0\xaf)", R"("\xc0\xaf")"},
        {"\xe0\x80\xaf", R"(\xe0\x80\xaf)", R"("\xe0\x80\xaf")"},
        {"\xed\xa0\x80", R"(\xed\xa0\x80)", R"("\xed\xa0\x80")"},
        {"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)", R"("\xf4\x90\x80\x80")"},
        {"\xe2\x82", R"(\xe2\x82)", R"("\xe2\x82")"},
        {"\xc3" "A\xc3\xa9", "\\xc3A\xc3\xa9", "\"\\xc3A\xc3\xa9\""},
        {"\xe2\x82\"", R"(\xe2\x82")", R"("\xe2\x82\"")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trace::escaped(c.text), c.escaped) << "escaped " << testing::PrintToString(c.text);
        EXPECT_EQ(trace::quoted(c.text), c.quoted) << "quoted " << testing::PrintToString(c.text);
    }
}

namespace {

// Whether every byte of `s` is printable ASCII or part of well-formed UTF-8 (checked by decoding).
bool printableUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        const size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = c & (0x7f >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3f);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n;
    }
    return true;
}

}  // namespace

// Every byte, alone and between letters, comes out printable and well-formed.
TEST(TraceEscape, EveryByteComesOutPrintableUtf8) {
    for (int b = 0; b < 256; ++b) {
        const std::string alone(1, char(b)), between = "a" + alone + "z";
        for (const std::string& text : {alone, between}) {
            EXPECT_TRUE(printableUtf8(trace::escaped(text))) << "escaped byte " << b;
            EXPECT_TRUE(printableUtf8(trace::quoted(text))) << "quoted byte " << b;
        }
    }
}
