/*
 * Parses documents that define templates and call them by using the template's id as a tag, then
 * compares the elements that reach the handlers with the expected expansion. The constructor
 * registers tracing handlers for the elements used inside bodies and calls, while the template ids
 * stay without handlers, so a call shows in the trace through its expanded body. The last test
 * leaves the document out and drives a template parser by hand, to send a template through a
 * stream and run the restored copy.
 */
#include "SkinParserFixture.h"

#include "serialization/MemDataObject.h"

#include <memory>

namespace Tessik::AppEngine::Testing {
namespace {

using Core::IMessageLog;
using Strings = std::vector<std::string>;

class TemplateTest : public SkinParserFixture
{
protected:
    TemplateTest()
    {
        Trace({"A", "B", "C", "INNER"});
        // The documents use R as an unregistered root, and some call templates that no longer
        // exist; reports about them would only fill the log.
        parser.SetReportUnknownElements(false);
    }
};

TEST_F(TemplateTest, ParametersOverrideDefaultsAndUnknownNamesStay)
{
    EXPECT_TRUE(Parse(
        R"(<R><VARIABLE id="late" value="L"/><TEMPLATE id="T" p="dp" q="dq"><A v="$p$/$q$/$id$/$late$/$none$"/></TEMPLATE>)"
        R"(<T q="given" id="me"/><T/></R>)"));
    // In the first call q comes from the caller and p from the template's default; the second uses
    // both defaults. The template's own id is no parameter, so $id$ stays as written unless the
    // caller passes one. $late$ is a variable of the document, and $none$ is defined nowhere.
    EXPECT_EQ(trace, (Strings{"<A v=dp/given/me/L/$none$>", "</A>", "<A v=dp/dq/$id$/L/$none$>", "</A>"}));
    EXPECT_TRUE(log.Problems().empty());
}

TEST_F(TemplateTest, InnerContentPlacesTheInvokingChildren)
{
    const char* templates =
        R"(<TEMPLATE id="WRAP"><A><B><TEMPLATE_INNER_CONTENT><IGNORED/></TEMPLATE_INNER_CONTENT></B><C/></A></TEMPLATE>)"
        R"(<TEMPLATE id="PLAIN"><A/></TEMPLATE>)";
    EXPECT_TRUE(Parse(std::string("<R>") + templates + "<WRAP><INNER/></WRAP><PLAIN><INNER/></PLAIN><WRAP/></R>"));
    // The first WRAP puts INNER inside B, where the placeholder stands. PLAIN has no placeholder,
    // so its caller's child follows the finished body. The last WRAP has no children and leaves B
    // empty.
    EXPECT_EQ(trace, (Strings{"<A>", "<B>", "<INNER>", "</INNER>", "</B>", "<C>", "</C>", "</A>", "<A>", "</A>",
                              "<INNER>", "</INNER>", "<A>", "<B>", "</B>", "<C>", "</C>", "</A>"}));
}

TEST_F(TemplateTest, DirectivesInsideABodyRunAtEachInvocation)
{
    EXPECT_TRUE(Parse(
        R"(<R><TEMPLATE id="T"><LOCAL_VARIABLE id="l" value="$p$"/><A v="$l$"/><REPEAT count="2"><B i="$index$$p$"/></REPEAT></TEMPLATE>)"
        R"(<T p="x"/><C v="$l$"/></R>)"));
    // The local variable takes the parameter's value x, and the loop body sees both its index and
    // the parameter, giving 0x and 1x. After the call $l$ is unknown again and stays as text.
    EXPECT_EQ(trace, (Strings{"<A v=x>", "</A>", "<B i=0x>", "</B>", "<B i=1x>", "</B>", "<C v=$l$>", "</C>"}));
}

TEST_F(TemplateTest, Messages)
{
    // Neither the B of the second T nor the C of the template without an id may leak into the
    // trace. The single C expected there is the child of the TWO call, placed once.
    EXPECT_FALSE(Parse(
        R"(<R><TEMPLATE id="T"><A/></TEMPLATE><TEMPLATE id="T"><B/></TEMPLATE><TEMPLATE><C/></TEMPLATE>)"
        R"(<TEMPLATE id="TWO"><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/></TEMPLATE><T/><TWO><C/></TWO></R>)"));
    EXPECT_EQ(log.Texts(IMessageLog::Error),
              (Strings{"'T': template already defined.", "id attribute missing in template definition."}));
    EXPECT_EQ(log.Texts(IMessageLog::Warning),
              (Strings{"TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"}));
    // The first definition stays; the second inner content is an ordinary (unknown) element.
    EXPECT_EQ(trace, (Strings{"<A>", "</A>", "<C>", "</C>"}));
}

TEST_F(TemplateTest, UnloadAndRedefine)
{
    EXPECT_TRUE(
        Parse(R"(<R><TEMPLATE id="T"><A/></TEMPLATE><T/><TEMPLATE_UNLOAD template_id="T"/><T/>)"
              R"(<TEMPLATE id="T"><B/></TEMPLATE><T/><TEMPLATE_UNLOAD template_id="none"/><TEMPLATE_UNLOAD/></R>)"));
    // The call between the unload and the new definition yields nothing, and the id is free again,
    // so the later T gives B. Unloading an unknown id, or none at all, is silent.
    EXPECT_EQ(trace, (Strings{"<A>", "</A>", "<B>", "</B>"}));
    EXPECT_TRUE(log.Problems().empty());

    trace.clear();
    EXPECT_TRUE(Parse("<R>\n<TEMPLATE id=\"S\"><TEMPLATE_UNLOAD template_id=\"S\"/><A/></TEMPLATE>\n<S/><S/></R>"));
    EXPECT_EQ(
        log.Texts(IMessageLog::Warning),
        (Strings{"Line 3:'S: TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself.",
                 "Line 3:'S: TEMPLATE_UNLOAD directive ignored. Cannot undefine a template from within itself."}));
    EXPECT_EQ(trace, (Strings{"<A>", "</A>", "<A>", "</A>"}));
}

TEST_F(TemplateTest, EndlessRecursionStopsAt128Instances)
{
    int count = 0;
    parser.RegisterElementHandler("A", NewStartCommand([&](const Containers::IConstNamedAttributes&) {
                                      ++count;
                                      return true;
                                  }));
    EXPECT_FALSE(Parse(R"(<R><TEMPLATE id="T"><A/><T/></TEMPLATE><T/><A/></R>)"));
    // 128 instances run their A once each, and the A after the call makes 129. The refused
    // instance adds nothing, and reading goes on behind it.
    EXPECT_EQ(count, 129);
    // The message is logged as a warning, although the parse as a whole returns false.
    EXPECT_EQ(log.Texts(IMessageLog::Warning),
              (Strings{"Recursion detected: 'T has been recursively instantiated more than 128 times."}));
}

TEST_F(TemplateTest, DefinitionBasedOnATemplatePassesItsAttributesAsParameters)
{
    EXPECT_TRUE(
        Parse(R"(<R><TEMPLATE id="T" p="0"><A p="$p$" q="$q$"/></TEMPLATE><DEFINE><D base_type="T" q="dq"/></DEFINE>)"
              R"(<D p="1"/></R>)"));
    // D supplies q from its definition and p from its use; the p given at the use wins over the
    // template's default of 0.
    EXPECT_EQ(trace, (Strings{"<A p=1 q=dq>", "</A>"}));
}

TEST_F(TemplateTest, TemplatesSurviveSerialization)
{
    CTemplateParser source("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    Containers::CNamedAttributes attributes;
    attributes.SetValue("id", "T");
    attributes.SetValue("p", "dp");
    // The same sequence a reader would produce: begin, balanced starts and ends for the body, then
    // the end of the template.
    source.BeginTemplate(attributes);
    Containers::CNamedAttributes child;
    child.SetValue("v", "$p$");
    source.StartElement("A", child);
    source.StartElement("TEMPLATE_INNER_CONTENT", Containers::CNamedAttributes());
    source.EndElement("TEMPLATE_INNER_CONTENT");
    source.EndElement("A");
    source.EndTemplate();

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("templates", source.GetTemplates()));
    // Starts with no templates, so what Find returns below can only come from the stream.
    CTemplateParser copy("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    ASSERT_TRUE(stream.ReadObject("templates", copy.GetTemplates()));

    IParsedTemplate* restored = copy.GetTemplates().Find("T");
    ASSERT_NE(restored, nullptr);
    Containers::CNamedAttributes none;
    // The caller owns the instance. It is declared after the parser that holds the template and is
    // therefore destroyed before it.
    std::unique_ptr<IParsedTemplateInstance> instance(restored->CreateInstance(none, parser));
    EXPECT_FALSE(instance->Continue()); // stops at the inner content
    // Picks up behind the placeholder and writes the end of A; true means the body is finished. In
    // between, a caller's children would be handled. With no attributes passed, $p$ takes the
    // restored default dp.
    EXPECT_TRUE(instance->Continue());
    EXPECT_EQ(trace, (Strings{"<A v=dp>", "</A>"}));
}

} // namespace
} // namespace Tessik::AppEngine::Testing
