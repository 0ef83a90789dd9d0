// The multiple link over strings: the targets hold the sources' texts joined with a separator.
#pragma once

#include "core/CharString.h"
#include "datamodel/MultipleCaptureObjectLink.h"

namespace Tessik::DataModel::Objects {

// Joins the sources' texts with the separator, in the order they were added.
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<TIConstCaptureString, TICaptureString>
{
public:
    ~CMultipleCaptureStringLink() override { Close(); }
    void SetSeparator(const char* separator);

protected:
    void Update(TIConstCaptureString* changed) override;

private:
    Core::CCharString m_separator;
};

} // namespace Tessik::DataModel::Objects
