// Objects an owner of a skin widget publishes in every skin the widget loads: made once the skin's pre-pass
// has named the identifiers it uses and before its main pass builds anything that looks them up.
#pragma once

#include "skin/parser/SkinModel.h"
#include "skin/ui/SkinUIElementFamily.h"

#include <functional>

namespace Tessik::Audio::Plugin {

using SkinModelPublisher = std::function<void(AppEngine::ISkinModel& model, const AppEngine::ISkinModel::IdSet& used)>;

// Sub-skins of the loaded skin get nothing: they reach the top-level skin's objects.
void AddSkinModelPublisher(AppEngine::CSkinUIVocabulary& vocabulary, const char* name, SkinModelPublisher publisher);

} // namespace Tessik::Audio::Plugin
