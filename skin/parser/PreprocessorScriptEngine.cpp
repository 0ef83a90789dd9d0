/*
 * Keeps the installed factory in one atomic pointer, so a swap or read needs no lock; the factory
 * is neither owned nor destroyed here.
 */
#include "skin/parser/PreprocessorScriptEngine.h"

#include <atomic>

namespace Tessik::AppEngine {

namespace {
std::atomic<IPreprocessorScriptEngineFactory*> g_factory{nullptr};
}

IPreprocessorScriptEngineFactory* SetPreprocessorScriptEngineFactory(IPreprocessorScriptEngineFactory* factory)
{
    return g_factory.exchange(factory);
}

IPreprocessorScriptEngineFactory* GetPreprocessorScriptEngineFactory()
{
    return g_factory.load();
}

} // namespace Tessik::AppEngine
