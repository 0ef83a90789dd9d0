/*
 * Rebuilds the whole joined text from the sources' current values on each update and gives it to
 * the targets; a changed separator goes through UpdateAfterOption.
 */
#include "datamodel/MultipleCaptureStringLink.h"

namespace Tessik::DataModel::Objects {

void CMultipleCaptureStringLink::SetSeparator(const char* separator)
{
    if (m_separator == separator)
        return;
    m_separator = separator;
    UpdateAfterOption();
}

void CMultipleCaptureStringLink::Update(TIConstCaptureString*)
{
    Core::CCharString joined("");
    bool first = true;
    for (const CSourceEntry& entry : GetSources()) {
        // Sources "a" and "b" with separator ", " give "a, b"; no sources give an empty text.
        if (!first)
            joined.Append(m_separator);
        first = false;
        joined.Append(entry.source->GetValue());
    }
    // Every target, the changed source included, takes the joined text.
    for (TICaptureString* target : GetTargets())
        target->SetValue(joined.GetCString());
}

} // namespace Tessik::DataModel::Objects
