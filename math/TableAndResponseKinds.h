// Every user of the lookup-table, swept and filter-response kinds refers to their registrations,
// so that the registrations are linked in from the static library.
#pragma once

namespace Tessik::Math::Detail
{
extern const bool tableAndResponseRegistrationsLinked;
[[gnu::used]] static const bool* const tableAndResponseRegistrationsAnchor = &tableAndResponseRegistrationsLinked;
} // namespace Tessik::Math::Detail
