#include "plugin-ui/SkinModelPublisher.h"

#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"

#include <memory>

namespace Tessik::Audio::Plugin {

namespace {

// A family that registers no element: the elements handler asks every family for its handlers right before
// each main pass, which is the moment the objects are wanted.
class CPublisherFamily : public AppEngine::ISkinUIElementFamily
{
public:
    explicit CPublisherFamily(const SkinModelPublisher& publisher) : m_publisher(publisher) {}
    void RegisterElementHandlers(AppEngine::CSkinUIElementsHandler& handler) override
    {
        if (handler.GetRootSkinUI() != nullptr || !m_publisher)
            return;
        AppEngine::ISkinModel& model = handler.GetSkinUI().GetModel();
        m_publisher(model, model.GetUsedIdentifiers());
    }

private:
    SkinModelPublisher m_publisher;
};

} // namespace

void AddSkinModelPublisher(AppEngine::CSkinUIVocabulary& vocabulary, const char* name, SkinModelPublisher publisher)
{
    vocabulary.AddFamily(name, [publisher](AppEngine::CSkinUIElementsHandler&) {
        return std::make_unique<CPublisherFamily>(publisher);
    });
}

} // namespace Tessik::Audio::Plugin
