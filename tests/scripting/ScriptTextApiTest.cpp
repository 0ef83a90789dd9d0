// The XML, "utf8" and "StopWatch" script APIs, driven from scripts.
#include "ScriptFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Tessik::AngelScriptEngine::Test {
namespace {

TEST_F(ScriptTest, XmlParseKeepsTheRootElementOnlyWithItsContentInOrder)
{
    // Lists the root's name, type and attribute, then its children as type and name. The result
    // shows the numbers as 0 for an element, 1 for a comment and 2 for text. The declaration and
    // the comment c0 stand before the root and are dropped, while the comment inside it is kept in
    // its place.
    const char* walk = "XmlNode@ n = XmlParse('<?xml version=\"1.0\"?><!-- c0 --><a x=\"1\"><b/>t<!--c--></a>');"
                       "if (n is null) return 'null';"
                       "string s = n.name + ':' + int(n.type) + ':' + string(n.attributes['x']) + ':';"
                       "for (uint i = 0; i < n.childNodes.length(); ++i)"
                       "  s += int(n.childNodes[i].type) + n.childNodes[i].name + ',';"
                       "return s;";
    EXPECT_EQ(Evaluate(walk), "a:0:1:0b,2t,1c,") << log.Joined();
    // Mismatched tags, and a document with no element at all, both give a null handle and raise no
    // exception.
    EXPECT_EQ(Evaluate("return XmlParse('<a><b></a>') is null ? 'null' : 'tree';"), "null");
    EXPECT_EQ(Evaluate("return XmlParse('<!-- only -->') is null ? 'null' : 'tree';"), "null");
}

TEST_F(ScriptTest, XmlWriteCases)
{
    struct Case
    {
        // Script statements that leave a node named n in scope; the loop below appends the call
        // that writes it.
        const char* build;
        const char* expected;
    };
    // The expected text begins with XmlWrite's own result. Attributes come out sorted by key, b
    // before z although z was set first. A null child is skipped, and the '<' in a text node is
    // written as an entity. An unknown node type gives false and leaves the output empty.
    const Case cases[] = {
        // A single empty element follows the declaration on the same line.
        {"XmlNode n; n.name = 'a';", "true:<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        // Numbers and empty keys are never attributes.
        {"XmlNode n; n.name = 'a'; n.attributes['z'] = 'z'; n.attributes['n'] = 5; n.attributes[''] = 'e';"
         "n.attributes['b'] = 'b';",
         "true:<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"b\" z=\"z\"/>"},
        {"XmlNode n; n.name = 'a'; XmlNode c; c.type = kXmlComment; c.name = 'note'; XmlNode t; t.type = kXmlText;"
         "t.name = 'x<y'; n.childNodes.insertLast(c); n.childNodes.insertLast(null); n.childNodes.insertLast(t);",
         "true:<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><!--note-->x&lt;y</a>"},
        {"XmlNode n; n.type = XmlNodeType(7);", "false:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        EXPECT_EQ(
            Evaluate((std::string(c.build) + "string s; bool ok = XmlWrite(n, s, true); return ok + ':' + s;").c_str()),
            c.expected)
            << log.Joined();
    }
}

TEST_F(ScriptTest, XmlFilesRoundTrip)
{
    const std::string path = ::testing::TempDir() + "script_xml_test.xml";
    // The script names the step that failed, 'write' or 'read', so a wrong result says where to
    // look.
    const std::string script = "XmlNode n; n.name = 'root'; n.attributes['k'] = 'v'; XmlNode c; c.name = 'child';"
                               "n.childNodes.insertLast(c); if (!XmlWriteFile(n, '" +
                               path +
                               "')) return 'write';"
                               "XmlNode@ r = XmlParseFile('" +
                               path +
                               "'); if (r is null) return 'read';"
                               "return r.name + string(r.attributes['k']) + r.childNodes[0].name;";
    EXPECT_EQ(Evaluate(script.c_str()), "rootvchild") << log.Joined();
    // The file has been read back by now; the checks that follow use paths in a folder that does
    // not exist.
    std::remove(path.c_str());
    EXPECT_EQ(Evaluate("return XmlParseFile('/nonexistent/x.xml') is null ? 'null' : 'tree';"), "null");
    // A file that cannot be written is reported by the returned false, not by an exception.
    EXPECT_EQ(Evaluate("XmlNode n; n.name = 'a'; return '' + XmlWriteFile(n, '/nonexistent/dir/x.xml');"), "false");
}

TEST_F(ScriptTest, Utf8IteratorWalksCodePoints)
{
    // é€: bytes C3 A9 E2 82 AC.
    const char* walk = "utf8::iterator it('\xC3\xA9\xE2\x82\xAC'); string s;"
                       "s += it.next() + it.index() + '|'; s += it.next() + it.index() + '|';"
                       "s += it.next() + it.index() + '|';"
                       "s += it.last() + '|' + it.previous() + '|' + it.previous() + it.index() + '|' + it.next();"
                       "utf8::iterator empty(''); s += '|' + empty.first() + empty.index();"
                       "utf8::iterator copy = it; utf8::iterator assigned; assigned = it;"
                       "s += '|' + copy.index() + assigned.index() + assigned.next(0);"
                       "return s;";
    // The index is a byte offset: the second character is at 2 because the first takes two bytes.
    // Running off either end gives an empty string and index -1, and next() from before the start
    // returns to the first character. The copies begin at that place, and next(0) reads it without
    // moving.
    EXPECT_EQ(Evaluate(walk), "\xC3\xA9"
                              "0|\xE2\x82\xAC"
                              "2|-1|\xE2\x82\xAC|\xC3\xA9|-1|\xC3\xA9|-1|00\xC3\xA9")
        << log.Joined();
}

TEST_F(ScriptTest, Utf8ChecksRepairsAndMeasures)
{
    // The compiler re-encodes literal bytes, so the lone continuation byte is set by index.
    const std::string invalid = "string bad = 'a.z'; bad[1] = 0x80;";
    // Three code points in six bytes make a length of 3, and an empty string counts as valid.
    EXPECT_EQ(Evaluate((invalid + "return '' + utf8::length('a\xC3\xA9\xE2\x82\xAC') + utf8::isValid('') + "
                                  "utf8::isValid(bad);")
                           .c_str()),
              "3truefalse");
    // The lone byte becomes U+FFFD, which is the three bytes EF BF BD, and its neighbours stay.
    EXPECT_EQ(Evaluate((invalid + "return utf8::replaceInvalid(bad);").c_str()), "a\xEF\xBF\xBDz");
    // Where isValid answers false, length raises an exception, because a malformed string has no
    // code point count to return.
    EXPECT_EQ(
        Evaluate((invalid + "try { utf8::length(bad); return 'no'; } catch { return getExceptionInfo(); }").c_str()),
        "Invalid UTF-8")
        << log.Joined();
}

TEST_F(ScriptTest, StopWatchReadsZeroUntilStartedAndHoldsAfterStop)
{
    // Stop on a watch that was not started leaves it at 0. The measured time is just required not
    // to be negative, as the loop may be too short for the clock; reading it twice with the same
    // result shows that it is held.
    EXPECT_EQ(Evaluate("StopWatch w; string s = '' + w.elapsed; w.Stop(); s += ',' + w.elapsed;"
                       "w.Start(); for (int i = 0; i < 1000; ++i) {} w.Stop(); double a = w.elapsed;"
                       "return s + ',' + (a >= 0 && a == w.elapsed);"),
              "0,0,true")
        << log.Joined();
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
