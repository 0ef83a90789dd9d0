/*
 * Checks how the objects of a skin model are found by identifier, first by direct typed lookups,
 * then through connect commands, and last through a whole multi-link element. The fixture exposes
 * a parameter and a string in a model whose messages go to a recording log, so a test can compare
 * both the result and the exact errors. A connect command keeps the dictionary and an identifier
 * and resolves them only in Execute(), which lets objects be added between the two. In the parsed
 * document those commands run at the build, after the elements have been read.
 */
#include "SkinModelFactoryFixture.h"

#include "datamodel/MultipleCaptureParamLink.h"
#include "skin/model/SkinModelLinkElements.h"

namespace Tessik::Testing {
namespace {

using namespace DataModel::Objects;
using AppEngine::IConstAppObjectsDictionary;
using Core::IMessageLog;

class LookupTest : public CSkinModelFactoryFixture
{
protected:
    LookupTest()
    {
        // Lookups report through the log of the model they search, so without this line the error
        // checks would find nothing.
        model.SetMessageLog(&log);
        gain = AddParam("gain", 2);
        model.ExposeString("name", static_cast<AppEngine::CStringForms::Object*>(new CCaptureString("text")), nullptr,
                           1);
    }

    CCaptureParam* AddParam(const char* id, double value)
    {
        auto* param = new CCaptureParam();
        // Raised before the value is set, so that the values used here, up to 7, lie inside the
        // range.
        param->GetWritableInfo().SetMax(10);
        param->SetValue(value);
        model.ExposeParam(id, param, nullptr, 1);
        return param;
    }

    // Other message types are left out and the order of logging is kept, since tests compare the
    // complete list.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const CRecordingLog::Entry& entry : log.entries)
            if (entry.type == IMessageLog::Error)
                errors.push_back(entry.text);
        return errors;
    }

    // Refers to the live dictionary of the model and not to a snapshot, so parameters added later
    // are found through it.
    const IConstAppObjectsDictionary& Dictionary() { return model.GetExposedObjects(); }

    CCaptureParam* gain = nullptr;
};

// Existence is settled before the type: a missing identifier gives the same message whichever kind
// was asked for. The wording differs between the writable and the read-only form of a kind.
TEST_F(LookupTest, TypedLookupsNameWhatIsWrong)
{
    using Lookup = std::function<bool(const IConstAppObjectsDictionary&, const char*)>;
    struct Case
    {
        const char* id;
        Lookup lookup;
        // Also decides the expected result: a row with a message must find nothing, a row without
        // one must find its object and log nothing.
        const char* error; // null: found
    };
    // Reduces the different pointer types to a bool, so that all lookups fit one function type.
    const auto found = [](auto* object) { return object != nullptr; };
    // Exposing "gain" also makes "gain.info" available, yet asking for parameter info under the
    // plain "gain" is a type error.
    const std::vector<Case> cases{
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetParam(d, id)); }, nullptr},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetConstParam(d, id)); }, nullptr},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetDynamicObject(d, id)); }, nullptr},
        {"name", [&](auto& d, auto id) { return found(AppEngine::GetConstString(d, id)); }, nullptr},
        {"gain.info", [&](auto& d, auto id) { return found(AppEngine::GetParamInfo(d, id)); }, nullptr},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetParamInfo(d, id)); },
         "gain: Unknown parameter info identifier (wrong object type)."},
        {"missing", [&](auto& d, auto id) { return found(AppEngine::GetParam(d, id)); },
         "missing: Unknown identifier (object does not exist)."},
        {"missing", [&](auto& d, auto id) { return found(AppEngine::GetDynamicObject(d, id)); },
         "missing: Unknown identifier (object does not exist)."},
        {"name", [&](auto& d, auto id) { return found(AppEngine::GetParam(d, id)); },
         "name: Unknown parameter identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetString(d, id)); },
         "gain: Unknown string identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetConstString(d, id)); },
         "gain: Unknown read only string identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetCurve(d, id)); },
         "gain: Unknown curve identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetConstSurface(d, id)); },
         "gain: Unknown read only surface identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetCustomProperty(d, id)); },
         "gain: Unknown custom property identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetAction(d, id)); },
         "gain: Unknown action identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetConstCollection(d, id)); },
         "gain: Unknown read only collection identifier (wrong object type)."},
        {"gain", [&](auto& d, auto id) { return found(AppEngine::GetSkinModel(d, id)); },
         "gain: Unknown model identifier (wrong object type)."},
    };
    for (const Case& c : cases) {
        // Each row must see only its own message.
        log.entries.clear();
        EXPECT_EQ(c.lookup(Dictionary(), c.id), c.error == nullptr) << c.id << " " << (c.error ? c.error : "");
        EXPECT_EQ(Errors(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }

    // Without report, and without a log, a failed lookup is silent.
    log.entries.clear();
    // This is the same type mismatch that logs an error in the table above; the last argument
    // alone keeps it quiet.
    EXPECT_EQ(AppEngine::GetString(Dictionary(), "gain", false), nullptr);
    // The lookup below asks for a report by default, but with no log set it still just returns
    // null.
    model.SetMessageLog(nullptr);
    EXPECT_EQ(AppEngine::GetString(Dictionary(), "missing"), nullptr);
    EXPECT_TRUE(log.entries.empty());
}

// A target of the three connect-command forms.
struct CTarget
{
    void Connect(TIConstCaptureParam* param) { connected.push_back(param); }
    void ConnectRef(TICaptureParam& param) { connected.push_back(&param); }
    // Records the name as well, to show which one the command passes on.
    void ConnectNamed(const char* name, TIConstCaptureParam& param)
    {
        names.push_back(name);
        connected.push_back(&param);
    }
    std::vector<const TIConstCaptureParam*> connected;
    std::vector<std::string> names;
};

// A missing object is an error only for a required command. An optional one succeeds in silence
// and does not call the target with null.
TEST_F(LookupTest, ConnectCommandsLookUpWhenTheyRun)
{
    CTarget target;
    using Connect = AppEngine::TConnectCommand<CTarget, TIConstCaptureParam>;
    Connect later(Dictionary(), &target, &CTarget::Connect, "later");
    Connect optional(Dictionary(), &target, &CTarget::Connect, "absent", false);
    Connect required(Dictionary(), &target, &CTarget::Connect, "absent", true);

    // Declared after the command was made: found at run time.
    CCaptureParam* declared = AddParam("later", 1);
    EXPECT_TRUE(later.Execute());
    EXPECT_TRUE(optional.Execute());
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(required.Execute());
    EXPECT_EQ(Errors(), std::vector<std::string>{"absent: Unknown identifier (object does not exist)."});
    // Three commands ran but only "later" connected, so neither the optional nor the required miss
    // reached the target.
    ASSERT_EQ(target.connected.size(), 1u);
    EXPECT_EQ(target.connected[0], declared);

    AppEngine::TConnectByRefCommand<CTarget, TICaptureParam> byRef(Dictionary(), &target, &CTarget::ConnectRef, "gain");
    AppEngine::TConnectByRefCommand<CTarget, TICaptureParam> wrongType(Dictionary(), &target, &CTarget::ConnectRef,
                                                                       "name");
    EXPECT_TRUE(byRef.Execute());
    EXPECT_FALSE(wrongType.Execute());
    // Still the parameter from byRef, which shows that the command with the wrong type did not
    // call the target.
    EXPECT_EQ(target.connected.back(), gain);

    using Named = AppEngine::TConnectByRefWithIdCommand<CTarget, TIConstCaptureParam>;
    // The last argument replaces the name handed to the target, while the lookup still uses
    // "gain"; without it the identifier itself is passed.
    Named aliased(Dictionary(), &target, &CTarget::ConnectNamed, "gain", "g");
    Named plain(Dictionary(), &target, &CTarget::ConnectNamed, "gain");
    EXPECT_TRUE(aliased.Execute());
    EXPECT_TRUE(plain.Execute());
    EXPECT_EQ(target.names, (std::vector<std::string>{"g", "gain"}));
    // One from "later", one from byRef and two from the named commands.
    EXPECT_EQ(target.connected.size(), 4u);
}

// The handler sets no mux function, so the link combines by its own default, the maximum. The
// expected values tell it from a mean: 1 and 4 give 4, not 2.5, and 7 and 4 give 7, not 5.5.
TEST_F(LookupTest, MultiLinkQueuesOneRequiredCommandPerEnd)
{
    CCaptureParam* low = AddParam("low", 1);
    AddParam("high", 4);
    CCaptureParam* out1 = AddParam("out1", 0);
    CCaptureParam* out2 = AddParam("out2", 0);
    CCaptureParam* out3 = AddParam("out3", 0);
    std::vector<CMultipleCaptureParamLink*> links;
    AppEngine::CSkinModelLinkElements elements(*factory);
    const bool parsed = ParseWith(
        "PARAM_MULTI_LINK",
        [&](const Containers::IConstNamedAttributes& attributes) {
            // The link is made before its attributes are checked, so even the element without a
            // target leaves an entry, and three links are expected below.
            links.push_back(new CMultipleCaptureParamLink());
            model.AddPausable(links.back(), 1);
            // A false result marks the parse as failed but does not keep the other elements from
            // being built.
            return elements.ConnectMultipleLink(attributes, *links.back());
        },
        R"(<MODEL>
        <PARAM_MULTI_LINK from="low;nothing;high" to="out1;out2"/>
        <PARAM_MULTI_LINK from="low" to="out3" trigger_condition="modify" capture_enabled="false"/>
        <PARAM_MULTI_LINK from="low"/>
    </MODEL>)");

    // The element without target queues nothing; the bad source fails only its own command, at the build.
    EXPECT_FALSE(parsed);
    // The missing attribute comes first although its element is the last in the document: it is
    // found while reading, whereas "nothing" is only looked up at the build.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"PARAM_MULTI_LINK: invalid link, missing to attribute.",
                                                  "nothing: Unknown identifier (object does not exist)."}));
    ASSERT_EQ(links.size(), 3u);
    EXPECT_FALSE(links[0]->IsModifyOnly());
    EXPECT_TRUE(links[1]->IsModifyOnly());
    EXPECT_TRUE(links[0]->IsEnabled());

    // Both good sources reached the link (the maximum of them), and both targets follow.
    EXPECT_EQ(out1->GetValue(), 4);
    EXPECT_EQ(out2->GetValue(), 4);
    low->SetValue(7);
    EXPECT_EQ(out1->GetValue(), 7);
    EXPECT_EQ(out2->GetValue(), 7);
    // This link reacts to modifications only, so the 7 comes from the SetValue above. Turning off
    // capture_enabled does not hold values back.
    EXPECT_EQ(out3->GetValue(), 7);
}

} // namespace
} // namespace Tessik::Testing
