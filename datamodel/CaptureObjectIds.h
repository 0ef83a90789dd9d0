// The interface identifiers under which model objects answer on their dynamic objects: the read-only and
// writable capture objects of the five kinds, their capture state and their value-changed event.
#pragma once

#include "core/TypeInfo.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"

// Specialises TTypeId for one interface: the TICaptureCurve entry, for example, makes the Name of
// its TTypeId the text "TICaptureCurve". Use it at global scope, because an explicit
// specialisation may not be declared inside an unrelated namespace. TYPE must have no comma
// outside parentheses, since the preprocessor would split a template with two arguments into two
// macro arguments; the aliases avoid this. Static constexpr members are implicitly inline, so
// several source files can include this header.
#define TESSIK_CAPTURE_INTERFACE_ID(TYPE, ID, NAME)                                                                    \
    template <>                                                                                                        \
    struct Tessik::Runtime::TTypeId<TYPE>                                                                              \
    {                                                                                                                  \
        static constexpr char Id[] = ID;                                                                               \
        static constexpr char Name[] = NAME;                                                                           \
    };

// Writable and read-only forms are different types, so each has an entry of its own; two entries
// for the same type would not compile. The last three entries name base interfaces, through which
// a caller can reach the gesture state or the value event without knowing the kind of object.
// Read-only forms derive from IConstCapture but not from ICapture. Keep the texts unique and
// unchanged, letter case included, as objects answer under them. New entries go above the #undef.
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TICaptureParam, "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}",
                            "TICaptureParam")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TIConstCaptureParam, "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}",
                            "TIConstCaptureParam")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TICaptureString, "{1D41C51D-D802-4836-BFC9-14D33EDE6974}",
                            "TICaptureString")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TIConstCaptureString, "{30196F3F-B5D5-4571-930A-83D3F0E32D16}",
                            "TIConstCaptureString")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TICaptureCurve, "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}",
                            "TICaptureCurve")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TIConstCaptureCurve, "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}",
                            "TIConstCaptureCurve")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TICaptureSurface, "{98B642F9-935C-4f63-94FD-66A23E6E11B2}",
                            "TICaptureSurface")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TIConstCaptureSurface, "{72BCFC64-1048-4321-BA13-3A56808BD2F3}",
                            "TIConstCaptureSurface")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TICaptureCustomProperty,
                            "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "TICaptureCustomProperty")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::DataModel::Objects::TIConstCaptureCustomProperty,
                            "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "TIConstCaptureCustomProperty")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::Core::ICapture, "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}", "ICapture")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::Core::IConstCapture, "{40047891-EDD1-426A-877A-93CEEF991585}", "IConstCapture")
TESSIK_CAPTURE_INTERFACE_ID(Tessik::Core::IValueChangedEventProvider, "{DC3A7CEB-F679-4717-9E05-43AA308C0208}",
                            "IValueChangedEventProvider")

#undef TESSIK_CAPTURE_INTERFACE_ID
