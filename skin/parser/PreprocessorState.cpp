/*
 * Builds an empty state whose definitions and templates share one message log.
 */
#include "skin/parser/PreprocessorState.h"

namespace Tessik::AppEngine {

CPreprocessorState::CPreprocessorState(Core::IMessageLog* log)
    : m_definitions(log), m_templates("TEMPLATE", "TEMPLATE_INNER_CONTENT", log)
{
}

} // namespace Tessik::AppEngine
