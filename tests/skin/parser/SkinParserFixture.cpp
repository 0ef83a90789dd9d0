/*
 * Turns plain functions into the parser's element commands, and recorded attributes and messages
 * into text that tests can compare. Trace registers a start and an end handler for a tag; both
 * append to one shared trace, so the nesting of elements can be read from its order. The log
 * queries pick recorded messages by type.
 */
#include "SkinParserFixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace Tessik::AppEngine::Testing {

namespace {

// Passes the function's result on as the command's own.
class CFunctionStart : public ElementStartCommand
{
public:
    explicit CFunctionStart(std::function<bool(const Containers::IConstNamedAttributes&)> f) : m_f(std::move(f)) {}
    bool Execute(const Containers::IConstNamedAttributes& attributes) override { return m_f(attributes); }

private:
    std::function<bool(const Containers::IConstNamedAttributes&)> m_f;
};

class CFunctionEnd : public ElementEndCommand
{
public:
    explicit CFunctionEnd(std::function<bool()> f) : m_f(std::move(f)) {}
    bool Execute() override { return m_f(); }

private:
    std::function<bool()> m_f;
};

} // namespace

std::vector<std::string> CRecordingLog::Texts(int type) const
{
    std::vector<std::string> texts;
    for (const auto& message : messages)
        if (message.type == type)
            texts.push_back(message.text);
    return texts;
}

// Errors and warnings come in one list, in the order in which they were logged.
std::vector<std::string> CRecordingLog::Problems() const
{
    std::vector<std::string> texts;
    for (const auto& message : messages)
        if (message.type == Core::IMessageLog::Error || message.type == Core::IMessageLog::Warning)
            texts.push_back(message.text);
    return texts;
}

bool CRecordingLog::Contains(int type, const std::string& text) const
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const CLoggedMessage& m) { return m.type == type && m.text == text; });
}

std::string Describe(const char* tag, const Containers::IConstNamedAttributes& attributes)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    // The two iterators move in step, and the names alone decide the end. A null value is written
    // as "(null)" to tell it from an empty one.
    for (names->GoToFirst(), values->GoToFirst(); !names->IsEnd(); names->GoToNext(), values->GoToNext())
        pairs.emplace_back(names->GetValue(), values->GetValue() != nullptr ? values->GetValue() : "(null)");
    // Sorted by name, so the text does not depend on attribute order: b="2" a="1" on tag t gives
    // "<t a=1 b=2>".
    std::sort(pairs.begin(), pairs.end());
    std::string text = std::string("<") + tag;
    for (const auto& [name, value] : pairs)
        text += " " + name + "=" + value;
    return text + ">";
}

ElementStartCommand* NewStartCommand(std::function<bool(const Containers::IConstNamedAttributes&)> f)
{
    return new CFunctionStart(std::move(f));
}

ElementEndCommand* NewEndCommand(std::function<bool()> f)
{
    return new CFunctionEnd(std::move(f));
}

std::string DataPath(const std::string& relative)
{
    return (std::filesystem::path(TESSIK_TESTS_DIR) / "skin" / "parser" / "data" / "parser" / relative).string();
}

void SkinParserFixture::Trace(const char* tag, bool startResult)
{
    // Copied because the handlers run after this call, when the caller's pointer may no longer be
    // valid.
    const std::string name = tag;
    parser.RegisterElementHandler(
        tag, NewStartCommand([this, name, startResult](const Containers::IConstNamedAttributes& a) {
            // Recorded before the result is returned, so an element refused with false still shows
            // in the trace.
            trace.push_back(Describe(name.c_str(), a));
            return startResult;
        }));
    parser.RegisterElementEndHandler(tag, NewEndCommand([this, name] {
                                         trace.push_back("</" + name + ">");
                                         return true;
                                     }));
}

void SkinParserFixture::Trace(std::initializer_list<const char*> tags)
{
    for (const char* tag : tags)
        Trace(tag);
}

} // namespace Tessik::AppEngine::Testing
