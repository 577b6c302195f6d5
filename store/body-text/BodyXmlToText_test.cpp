/*
 * Tests the body conversion through BodyXmlToText with tables of body and expected text, and
 * checks CBodyXmlParser, DecodeXmlEntities and simple_walker on their own. The tables cover plain
 * text and entities, elements and their first texts, malformed markup, each rendered kind (quotes,
 * contacts, files, call participants), file size reading, and bodies built to be deep, long or
 * repetitive. Repeat builds the large bodies, and EscapeMarkup nests quotes through escaped text.
 */
#include "BodyXmlToText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "CBodyXmlParser.h"
#include "DecodeXmlEntities.h"
#include "SimpleWalker.h"

namespace {

// One table row; what names the row in the failure trace.
struct Conversion {
    const char* what;
    std::wstring body;
    std::wstring expected;
};

// Runs every row and keeps going after a failure; SCOPED_TRACE adds the row's name to each failure
// message.
void ExpectConversions(const std::vector<Conversion>& cases) {
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BodyXmlToText(c.body), c.expected);
    }
}

// Reserves the full length up front, so building the multi-megabyte bodies below does not keep
// regrowing the string.
std::wstring Repeat(std::wstring_view piece, std::size_t times) {
    std::wstring text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Escapes "&", "<" and ">", which pugixml decodes back, so the escaped text placed inside an
// element reads as the original there.
std::wstring EscapeMarkup(std::wstring_view text) {
    std::wstring escaped;
    for (const wchar_t c : text) {
        switch (c) {
            case L'&': escaped += L"&amp;"; break;
            case L'<': escaped += L"&lt;"; break;
            case L'>': escaped += L"&gt;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// Entity rows follow the mark in DecodeXmlEntities. In "&amp;lt;" the ";" after "&amp" gives "&"
// and clears the mark, so the following "lt;" has no "&" to start from and stays. In "&&lt;" the
// second "&" moves the mark, giving "&<".
TEST(BodyXmlToText, PlainTextKeepsAllButTheFiveEntities) {
    ExpectConversions({
        {"empty", L"", L""},
        {"plain", L"just words, no markup > here", L"just words, no markup > here"},
        {"apostrophe", L"I&apos;m here", L"I'm here"},
        {"all five", L"&lt;&gt;&quot;&apos;&amp;", L"<>\"'&"},
        {"decoded ampersand starts nothing", L"&amp;lt;", L"&lt;"},
        {"decoded ampersand then entity", L"&amp;amp;&lt;", L"&amp;<"},
        {"later ampersand moves the mark", L"&&lt; x &foo&gt;", L"&< x &foo>"},
        {"unknown entity stays", L"&nbsp;&lt;", L"&nbsp;<"},
        {"entities are case sensitive", L"&LT;&Amp;", L"&LT;&Amp;"},
        {"numeric references stay", L"&#39;&#x27;", L"&#39;&#x27;"},
        {"semicolon clears the mark", L"&l;t;&lt", L"&l;t;&lt"},
        {"unterminated at the end", L"fish &amp chips &", L"fish &amp chips &"},
        {"entity text longer than any entity", L"&amplification;", L"&amplification;"},
        {"non-ASCII text", L"\u043f\u0440\u0438\u0432\u0435\u0442 &lt;3 \u2603",
         L"\u043f\u0440\u0438\u0432\u0435\u0442 <3 \u2603"},
    });
}

// Each body judged plain is also converted and must come back unchanged, so the predicate and
// BodyXmlToText are checked to agree. A lone surrogate and an embedded null hold neither "<" nor
// "&", so they count as plain.
TEST(IsPlainBodyText, OnlyBodiesThatComeBackUnchanged) {
    const struct {
        std::wstring body;
        bool plain;
    } cases[] = {
        {L"", true},
        {L"just words; > and \"quotes\" and ';' too", true},
        {L"\u043f\u0440\u0438 \U0001F600 \xD800 lone", true},
        {std::wstring(L"nul\0inside", 11), true},
        {L"a < b", false},
        {L"ends with <", false},
        {L"I&apos;m", false},
        {L"&", false},
        {L"<b>bold</b>", false},
    };
    for (const auto& c : cases) {
        // PrintToString shows nulls and other unprintable characters in the trace.
        SCOPED_TRACE(testing::PrintToString(c.body));
        EXPECT_EQ(IsPlainBodyText(c.body), c.plain);
        if (c.plain) {
            EXPECT_EQ(BodyXmlToText(c.body), c.body);
        }
    }
}

// Elements outside the four kinds render as the first text of each element inside them. In "<b>x
// <i>y</i> z</b>" b gives "x " and i gives "y", while " z" is lost. A span that pugixml rejects,
// such as one with an unquoted attribute, renders as nothing while the text around it stays.
TEST(BodyXmlToText, ElementsGiveTheirTextAndKeepTheTextAround) {
    ExpectConversions({
        {"bold with raw markers", L"<b raw_pre=\"*\" raw_post=\"*\">bold</b>", L"bold"},
        {"text, bold, text", L"one <b>two</b> three", L"one two three"},
        {"link", L"<a href=\"https://example.org/x\">https://example.org/x</a>",
         L"https://example.org/x"},
        {"emoticon", L"<ss type=\"smile\">:)</ss>", L":)"},
        {"elements in a row", L"<i>a</i><b>b</b> <ss type=\"wink\">;)</ss>.", L"ab ;)."},
        {"entities inside an element", L"<b>Tom &amp; Jerry</b> &lt;3", L"Tom & Jerry <3"},
        {"entity outside, beside an element", L"x&lt;<i>y</i>&gt;z", L"x<y>z"},
        // Only the first child of each element counts.
        {"nested elements", L"<b>x <i>y</i> z</b>", L"x y"},
        {"element first child", L"<b><i>in</i>tail</b>", L"in"},
        {"empty element", L"a<b></b>c", L"ac"},
        {"cdata is text", L"<b><![CDATA[1 < 2]]></b>", L"1 < 2"},
        {"ill-formed element renders empty", L"a<b x=1>t</b>c", L"ac"},
        {"mismatched inner tags render empty", L"a<b><i>t</b>c", L"ac"},
        {"attributes separated by a tab", L"<a\thref=\"u\">t</a>!", L"t!"},
        {"same tag again later", L"<b>1</b>-<b>2</b>", L"1-2"},
    });
}

// A "<" with no tag name is dropped: that is a "<" followed by a blank or ">", or with no blank or
// ">" anywhere after it. So "a < b" gives "a  b" and "a<>b" gives "a>b". A name with no later
// closing tag, including "/b" and "br/", stops the conversion at its "<".
TEST(BodyXmlToText, MalformedMarkupEndsEarlyOrDropsTheLoneAngle) {
    ExpectConversions({
        {"unclosed element ends the text before it", L"text <b>bold", L"text "},
        {"unclosed element after a good one", L"<b>x</b> y <i>z", L"x y "},
        {"stray closing tag", L"before </b> after", L"before "},
        {"stray closing tag first", L"</b>after", L""},
        {"self-closing element ends the text", L"a<br/>b", L"a"},
        {"self-closing element with a blank", L"a<br />b</x>", L"a"},
        {"less-than between blanks", L"a < b", L"a  b"},
        {"less-than at the end", L"abc<", L"abc"},
        {"less-than alone", L"<", L""},
        {"less-than with no blank or > after it", L"a<b", L"ab"},
        {"empty tag", L"a<>b", L"a>b"},
        // The outer element ends at the inner closing tag and does not parse;
        // the outer closing tag is then a stray one.
        {"same name nested ends at the first closing tag", L"<b>1<b>2</b>3</b>4", L"3"},
        {"closing tag of another name", L"x<b>y</i>z", L"x"},
        {"only angles", L"<<<", L""},
    });
}

// Whole bodies mixing the kinds. A quote gives header, newline, text, a blank, footer and newline.
// The contacts' alt text is followed directly by the first entry, hence "Bob, Carolbob".
TEST(BodyXmlToText, RealMessengerBodies) {
    ExpectConversions({
        {"quote with legacy markers",
         L"<quote author=\"bob\" authorname=\"Bob\" timestamp=\"1431715959\">"
         L"<legacyquote>[12:00] Bob: </legacyquote>text"
         L"<legacyquote>&lt;&lt;&lt; </legacyquote></quote>",
         L"[12:00] Bob: \ntext <<< \n"},
        {"files", L"<files alt=\"\"><file size=\"2336020\" index=\"0\">test.zip</file></files>",
         L"test.zip (2282 Kb) \n"},
        {"partlist",
         L"<partlist type=\"ended\"><part identity=\"bob\"><name>Bob</name>"
         L"<duration>646</duration></part></partlist>",
         L"Call ended:\n\n\tBob Duration: 646c "},
        {"link", L"see <a href=\"https://example.org/x\">https://example.org/x</a>",
         L"see https://example.org/x"},
        {"emoticon", L"hi <ss type=\"smile\">:)</ss>", L"hi :)"},
        {"bold", L"<b raw_pre=\"*\" raw_post=\"*\">bold</b>", L"bold"},
        {"entity", L"I&apos;m here", L"I'm here"},
        {"contacts",
         L"<contacts alt=\"Bob, Carol\"><c t=\"s\" s=\"bob\" f=\"Bob\"/>"
         L"<c t=\"s\" s=\"carol\" f=\"Carol\"/></contacts>",
         L"Bob, Carolbob\ncarol\n"},
        {"reply to a quote",
         L"<quote author=\"bob\" authorname=\"Bob\" timestamp=\"1431715959\">"
         L"<legacyquote>[12:00] Bob: </legacyquote>I&apos;m here"
         L"<legacyquote>&lt;&lt;&lt; </legacyquote></quote>ok, coming",
         L"[12:00] Bob: \nI'm here <<< \nok, coming"},
    });
}

// The quoted text is the raw slice between the markers only when an <a> sits directly in the quote
// and that slice converts to something. Otherwise it is the quote's first text, as "before " in
// the row without markers. A missing marker contributes an empty string.
TEST(BodyXmlToText, Quotes) {
    const std::wstring header = L"<legacyquote>[12:00] Bob: </legacyquote>";
    const std::wstring footer = L"<legacyquote>&lt;&lt;&lt; </legacyquote>";
    ExpectConversions({
        // With a link inside, the quoted text is converted from the raw markup
        // between the markers, so text after the link survives too.
        {"link inside the quote",
         L"<quote>" + header + L"see <a href=\"https://example.org/x\">site</a> &amp; more" +
             footer + L"</quote>",
         L"[12:00] Bob: \nsee site & more <<< \n"},
        {"link but no markers: the first text is quoted",
         L"<quote>before <a href=\"u\">link</a> after</quote>", L"\nbefore  \n"},
        {"link and header marker only",
         L"<quote><legacyquote>H</legacyquote>t <a href=\"u\">l</a></quote>", L"H\nt  \n"},
        {"link and nothing between the markers",
         L"<quote><legacyquote>H</legacyquote><legacyquote>F</legacyquote><a href=\"u\">l</a>"
         L"</quote>",
         L"H\n F\n"},
        {"no markers, no link", L"<quote>plain</quote>", L"\nplain \n"},
        {"empty quote", L"<quote></quote>", L"\n \n"},
        // Without a link the quoted text is the decoded first text; markup
        // written escaped inside it is converted as markup.
        {"escaped markup in the quoted text",
         L"<quote>" + header + L"say &lt;b&gt;hi&lt;/b&gt; &amp;amp; bye" + footer + L"</quote>",
         L"[12:00] Bob: \nsay hi & bye <<< \n"},
        {"quote between text", L"a<quote>" + header + L"q" + footer + L"</quote>b",
         L"a[12:00] Bob: \nq <<< \nb"},
    });
}

// Each level escapes the previous body, so pugixml's decoding of the quote text gives back the
// previous body as markup. The conversion recurses once per level, 40 deep, and the expected text
// grows as "H\n" + inner + " F\n".
TEST(BodyXmlToText, QuotesNestedThroughEscapedTextRecurse) {
    std::wstring body = L"x";
    std::wstring expected = L"x";
    for (int level = 0; level < 40; ++level) {
        body = L"<quote><legacyquote>H</legacyquote>" + EscapeMarkup(body) +
               L"<legacyquote>F</legacyquote></quote>";
        expected = L"H\n" + expected + L" F\n";
    }
    EXPECT_EQ(BodyXmlToText(body), expected);
}

// Only element children with an s attribute add a line, so "text" and the contact without s are
// skipped, while s="" still adds "\n". Values are decoded twice, once by pugixml and once over the
// whole result, so "&amp;amp;" ends as "&".
TEST(BodyXmlToText, Contacts) {
    ExpectConversions({
        {"alt and two contacts",
         L"<contacts alt=\"2 contacts\"><c s=\"bob\"/><c s=\"carol\"/></contacts>",
         L"2 contactsbob\ncarol\n"},
        {"no alt", L"<contacts><c s=\"bob\"/></contacts>", L"bob\n"},
        {"contact without s is skipped",
         L"<contacts alt=\"\"><c f=\"Bob\"/>text<c s=\"carol\"/></contacts>", L"carol\n"},
        {"empty s still gives a line", L"<contacts><c s=\"\"/></contacts>", L"\n"},
        {"entities in values", L"<contacts alt=\"A &amp;amp; B\"><c s=\"o&apos;neil\"/></contacts>",
         L"A & Bo'neil\n"},
    });
}

// A missing size attribute shows 0 Kb, but a size of 0 shows 1 Kb, because the byte count is
// divided by 1024 and then one is added: 2048 gives 2 + 1 = 3. A self-closing file works here
// because the span ends at "</files>".
TEST(BodyXmlToText, FilesOneLineEach) {
    ExpectConversions({
        {"one file of 2048 bytes, no status",
         L"<files alt=\"\"><file size=\"2048\">a.txt</file></files>", L"a.txt (3 Kb) \n"},
        {"alt, two files, a status",
         L"<files alt=\"sent 2 files\"><file size=\"1\">a</file>"
         L"<file size=\"2048\" status=\"done\">b</file></files>",
         L"sent 2 filesa (1 Kb) \nb (3 Kb) done\n"},
        {"no size attribute", L"<files><file>a.txt</file></files>", L"a.txt (0 Kb) \n"},
        {"no file name", L"<files><file size=\"0\"/></files>", L" (1 Kb) \n"},
        {"no files", L"<files alt=\"nothing\"></files>", L"nothing"},
        {"non-ASCII name", L"<files><file size=\"1024\">\u0444\u0430\u0439\u043b.txt</file></files>",
         L"\u0444\u0430\u0439\u043b.txt (2 Kb) \n"},
    });
}

// Each row wraps one size in a files element. Hex digits count only after "0x", reading stops at
// the first non-digit, and overflow saturates. The largest long long, 9223372036854775807, divided
// by 1024 is 9007199254740991, plus one. "0xfFfF" is 65535, giving 63 plus one.
TEST(BodyXmlToText, FileSizesAreDecimalOrPrefixedHex) {
    struct SizeCase {
        std::wstring size;
        std::wstring kilobytes;
    };
    const std::vector<SizeCase> cases = {
        {L"0", L"1"},
        {L"1023", L"1"},
        {L"1024", L"2"},
        {L"2336020", L"2282"},
        {L"010240", L"11"},  // decimal; as octal it would be 5
        {L"0x800", L"3"},
        {L"0X800", L"3"},
        {L"0xfFfF", L"64"},
        {L"ff", L"1"},       // hex needs its prefix: no digits, 0 bytes
        {L"0x", L"1"},       // the prefix alone: just the 0
        {L"0xg", L"1"},
        {L"2048 bytes", L"3"},
        {L" 2048", L"3"},
        {L"+2048", L"3"},
        {L"", L"1"},
        {L"size", L"1"},
        {L"4294967296", L"4194305"},  // beyond 32 bits, not wrapped
        {L"-2048", L"1"},             // negative counts read as 0
        {L"-0x800", L"1"},
        {L"9223372036854775807", L"9007199254740992"},
        {L"9223372036854775808", L"9007199254740992"},  // saturated
        {L"99999999999999999999999999999999999999", L"9007199254740992"},
        {L"0xFFFFFFFFFFFFFFFFFFFFFFFF", L"9007199254740992"},
        {L"-99999999999999999999999999999999999999", L"1"},
    };
    for (const SizeCase& c : cases) {
        // The sizes are ASCII, so narrowing each character keeps the trace readable.
        SCOPED_TRACE(std::string(c.size.begin(), c.size.end()));
        EXPECT_EQ(BodyXmlToText(L"<files><file size=\"" + c.size + L"\">f</file></files>"),
                  L"f (" + c.kilobytes + L" Kb) \n");
    }
}

TEST(BodyXmlToText, FileLinesKeepNamesOfAnyLength) {
    // Longer than any line buffer a formatter might use.
    const std::wstring name = Repeat(L"n", 100000) + L".zip";
    const std::wstring status = Repeat(L"s", 5000);
    // A 100000-character name and a 5000-character status come back whole around the size.
    EXPECT_EQ(BodyXmlToText(L"<files alt=\"\"><file size=\"2048\" status=\"" + status + L"\">" +
                            name + L"</file></files>"),
              name + L" (3 Kb) " + status + L"\n");
    // A 1023-character name with a 1-byte size shows 1 Kb.
    const std::wstring name1023 = Repeat(L"m", 1023);
    EXPECT_EQ(BodyXmlToText(L"<files><file size=\"1\">" + name1023 + L"</file></files>"),
              name1023 + L" (1 Kb) \n");
}

// Each element child adds "\n\t" and its name text. " Duration: ", the duration text and "c "
// follow only when a duration child exists. So a bare <part/> leaves just "\n\t", and text between
// parts adds nothing.
TEST(BodyXmlToText, CallParticipants) {
    ExpectConversions({
        {"one part", L"<partlist type=\"ended\"><part><name>Bob</name><duration>10</duration>"
                     L"</part></partlist>",
         L"Call ended:\n\n\tBob Duration: 10c "},
        {"two parts",
         L"<partlist type=\"started\"><part identity=\"bob\"><name>Bob</name></part>"
         L"<part identity=\"carol\"><name>Carol</name><duration>5</duration></part></partlist>",
         L"Call started:\n\n\tBob\n\tCarol Duration: 5c "},
        {"no type, no parts", L"<partlist></partlist>", L"Call :\n"},
        {"part without a name", L"<partlist type=\"x\"><part><duration>7</duration></part></partlist>",
         L"Call x:\n\n\t Duration: 7c "},
        {"empty part", L"<partlist type=\"x\"><part/></partlist>", L"Call x:\n\n\t"},
        {"text between parts is no part", L"<partlist type=\"x\">t<part/>u</partlist>",
         L"Call x:\n\n\t"},
    });
}

// In "<span><files>..." span and files give empty strings, since their first children are
// elements, and file gives "f".
TEST(BodyXmlToText, FirstKnownTopLevelKindWins) {
    // A top-level element other than the four kinds falls back to the texts
    // of its elements even when one of the kinds sits inside it.
    ExpectConversions({
        {"files inside a span", L"<span><files><file size=\"1\">f</file></files></span>", L"f"},
        {"partlist inside bold", L"<b>x<partlist type=\"t\"/></b>", L"x"},
    });
}

TEST(BodyXmlToText, PathologicalBodiesFinishWithDefinedText) {
    // Depth used for both nested chains: 5000 levels.
    const std::size_t depth = 5000;
    // Opening tags e0 to e4999 with their closing tags in reverse order, so the chain is one
    // well-formed element whose innermost first text is "x".
    std::wstring distinctOpen;
    std::wstring distinctClose;
    for (std::size_t i = 0; i < depth; ++i) {
        distinctOpen += L"<e" + std::to_wstring(i) + L">";
        distinctClose = L"</e" + std::to_wstring(i) + L">" + distinctClose;
    }
    const std::wstring longName = Repeat(L"n", 1000000);
    // Same-name nesting ends at the first "</b>"; that span fails to parse, and the next "</b>" is
    // stray, leaving nothing. A million "<" with no blank or ">" after them need one name scan,
    // because TagNameAt caches the not-found answer. In "</" repeated, each "<" has no name and
    // each "/" is kept. The ampersand row keeps a mark only on the last "&", so a single "&lt;" is
    // decoded.
    ExpectConversions({
        {"same name nested thousands deep",
         Repeat(L"<b>", depth) + L"x" + Repeat(L"</b>", depth), L""},
        {"distinct names nested thousands deep", L"a" + distinctOpen + L"x" + distinctClose + L"b",
         L"axb"},
        {"unclosed, thousands deep", L"a" + Repeat(L"<b>", depth) + L"x", L"a"},
        {"megabytes of attribute",
         L"see <a href=\"" + Repeat(L"h", 4000000) + L"\">link</a>!", L"see link!"},
        {"megabytes of escaped angles in an attribute",
         L"<a title=\"" + Repeat(L"&lt;", 1000000) + L"\">t</a>", L"t"},
        {"megabyte alt text",
         L"<files alt=\"" + Repeat(L"a", 1000000) + L"\"><file size=\"1\">f</file></files>",
         Repeat(L"a", 1000000) + L"f (1 Kb) \n"},
        {"megabyte tag name", L"<" + longName + L">x</" + longName + L">", L"x"},
        {"megabyte tag name never closed", L"y<" + longName + L">x", L"y"},
        {"long plain text with entities", Repeat(L"a &amp; b &lt;c&gt; ", 500000),
         Repeat(L"a & b <c> ", 500000)},
        {"many elements in a row", Repeat(L"<ss type=\"smile\">:)</ss> ", 100000),
         Repeat(L":) ", 100000)},
        {"many quotes in a row",
         Repeat(L"<quote><legacyquote>H</legacyquote>q<legacyquote>F</legacyquote></quote>",
                20000),
         Repeat(L"H\nq F\n", 20000)},
        {"a million lone angles", Repeat(L"<", 1000000) + L"x", L"x"},
        {"a million angles before blanks", Repeat(L"< ", 1000000), Repeat(L" ", 1000000)},
        {"a million angles and slashes", Repeat(L"</", 1000000), Repeat(L"/", 1000000)},
        {"a million unclosed tags", L"z" + Repeat(L"<a ", 1000000), L"z"},
        {"a million empty tags", Repeat(L"<>", 1000000), Repeat(L">", 1000000)},
        {"a million ampersands", Repeat(L"&", 1000000) + L"lt;", Repeat(L"&", 999999) + L"<"},
    });
}

TEST(BodyXmlToText, EmbeddedNullCharactersDoNotEndTheText) {
    // Built with an explicit length of 14 so that the nulls stay in the body; only the text around
    // the element is checked.
    const std::wstring body(L"a\0b<b>c\0d</b>e", 14);
    const std::wstring text = BodyXmlToText(body);
    EXPECT_EQ(text.substr(0, 3), std::wstring(L"a\0b", 3));
    EXPECT_EQ(text.back(), L'e');
    // A tag name that starts with a null character must not crash the parse.
    const std::wstring odd(L"x<\0\0\0y>z</\0\0\0y>w", 16);
    // Here the tag name is three nulls then "y", and its closing tag is found, so the span reaches
    // pugixml; only the first and last characters are fixed.
    const std::wstring oddText = BodyXmlToText(odd);
    EXPECT_EQ(oddText.substr(0, 1), L"x");
    EXPECT_EQ(oddText.back(), L'w');
}

// Outside elements the parser copies "&amp;" untouched, while pugixml decodes one layer inside
// <b>, turning "&amp;amp;" into "&amp;". A second Parse resets the state and gives the same text.
TEST(CBodyXmlParser, ParseStartsOverAndLeavesEntitiesForTheCaller) {
    const std::wstring body = L"a &amp; <b>b &amp;amp;</b>";
    CBodyXmlParser parser(body);
    EXPECT_EQ(parser.Parse(), L"a &amp; b &amp;");
    EXPECT_EQ(parser.Parse(), L"a &amp; b &amp;");
}

// The two adjacent "&amp;" decode separately, because each ";" clears the mark.
TEST(DecodeXmlEntities, ChangesTheTextInPlace) {
    std::wstring text = L"&quot;x&quot; &amp;&amp;";
    DecodeXmlEntities(text);
    EXPECT_EQ(text, L"\"x\" &&");
}

// The walker appends to the string it is given, so "> " stays. It adds each element's first child
// value: b gives "x", i gives "y", u gives an empty string because its first child is an element,
// s gives "z", and "tail" is no first child. With true, each value is followed by a newline, hence
// the empty line for u.
TEST(SimpleWalker, AppendsFirstTextsAndOptionalNewlines) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(L"<b>x<i>y</i><u><s>z</s></u>tail</b>"));

    std::wstring plain = L"> ";
    simple_walker plainWalker(plain);
    document.traverse(plainWalker);
    EXPECT_EQ(plain, L"> xyz");

    std::wstring lines;
    simple_walker lineWalker(lines, true);
    document.traverse(lineWalker);
    EXPECT_EQ(lines, L"x\ny\n\nz\n");
}

}  // namespace
