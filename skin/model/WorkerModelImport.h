// Publishing the objects of a model that lives on another thread: an entry for the model itself, through
// which proxies of any of its objects can be asked for, and a thread-safe proxy of every script object.
#pragma once

#include "skin/parser/SkinModel.h"

namespace Tessik::AppEngine {

// Publishes into the target, as far as the set (null: all) holds the names: under the source's identifier an
// entry answering for the source model and for a proxy factory over its objects (nothing when the identifier
// is empty); under "<source id>.<object id>" (or the bare object id) a proxy of each script object of the
// source, made for the target's thread. True when every publication succeeded; skipped ones count as done.
bool ImportModel(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* names);

} // namespace Tessik::AppEngine
