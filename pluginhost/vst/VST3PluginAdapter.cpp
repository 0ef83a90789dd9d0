/*
 * Turns one class of a VST 3 module into a running plug-in and takes it apart again. Create loads
 * the module, makes and initialises the component and finds its controller; the constructor then
 * connects the two, copies the component's state to the controller and builds the processor,
 * handler, editor and presets on top. Serialize and DeSerialize carry the bypass flag and the
 * plug-in's own state blocks, while the shell iterator and VST3ModuleHasClass only read a
 * factory's class list. SDK objects are counted by hand through the small helpers below, so each
 * exit must release what it took, and the plug-in's objects must go before the host object and the
 * module.
 */
#include "pluginhost/vst/VST3PluginAdapter.h"

#include "pluginhost/StreamReads.h"
#include "pluginhost/vst/VST3Text.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API CVST3HostApplication::getName(String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    Tessik::Audio::VST3Host::ToString128(kName, name);
    return kResultOk;
}

namespace Tessik::Audio::VST3Host {

namespace {

// Matched against the category of a class record: the first marks the classes that the shell
// iterator stops at, the second those that FindController may try.
constexpr const char* kAudioModuleClass = "Audio Module Class";
constexpr const char* kControllerClass = "Component Controller Class";
constexpr int kNoCategoryInfo = 13;

// Fixed-size texts of a class record, cut at the record's end when the module leaves them unterminated.
template <std::size_t N>
Core::CCharString FixedText(const char (&text)[N])
{
    // strnlen stops at N, so a record that fills its whole array without a terminator is not read
    // past its end; the std::string supplies the terminator that c_str needs.
    return Core::CCharString(std::string(text, strnlen(text, N)).c_str());
}

// Compares the whole text, not a prefix, with the same bound on unterminated records as FixedText.
template <std::size_t N>
bool FixedEquals(const char (&text)[N], const char* expected)
{
    return std::string(text, strnlen(text, N)) == expected;
}

// A non-null result carries a reference that queryInterface added, so the caller must release it.
// A null object gives null, which lets Create and ConnectOrDisconnect query first and check
// afterwards.
template <class I>
I* Query(FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(I::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<I*>(result);
}

// As with Query, the caller owns the reference that comes back; null means the factory could not
// make the class with this interface.
template <class I>
I* CreateInstance(IPluginFactory* factory, const TUID cid)
{
    void* result = nullptr;
    if (factory->createInstance(cid, I::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<I*>(result);
}

// Clearing the pointer through the reference makes a second call harmless, and later null tests
// see that the object is gone.
template <class T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

// Class ids are 16 raw bytes that may contain zeros, so they are compared as memory and not as
// strings. The parameters decay to pointers, hence sizeof of the type and not of a or b.
bool SameClass(const TUID a, const TUID b)
{
    return std::memcmp(a, b, sizeof(TUID)) == 0;
}

// Fills the record from the richest source that knows the class: the IPluginFactory2 entry gives
// name, vendor, version and category, while the plain entry gives the name alone and leaves the
// category at kNoCategoryInfo. A maker still empty after that comes from the factory's own vendor
// text.
void FillProduct(IPluginFactory* factory, const TUID classId, DSP::CFilterProductInfo& product)
{
    product.SetCategory(kNoCategoryInfo);
    const int32 count = std::max<int32>(factory->countClasses(), 0);
    bool found = false;
    if (IPluginFactory2* factory2 = Query<IPluginFactory2>(factory)) {
        for (int32 i = 0; i < count && !found; ++i) {
            PClassInfo2 info{};
            if (factory2->getClassInfo2(i, &info) != kResultOk || !SameClass(info.cid, classId))
                continue;
            found = true;
            product.SetName(FixedText(info.name).GetCString());
            product.SetMaker(FixedText(info.vendor).GetCString());
            product.SetLegalNotice(FixedText(info.vendor).GetCString());
            product.SetVersion(FixedText(info.version).GetCString());
            product.SetCategory(CategoryFromSubCategories(FixedText(info.subCategories).GetCString()));
        }
        factory2->release();
    }
    // Runs only when the first pass found nothing, since found is shared by both loops.
    for (int32 i = 0; i < count && !found; ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || !SameClass(info.cid, classId))
            continue;
        found = true;
        product.SetName(FixedText(info.name).GetCString());
    }
    if (Core::StrIsEmpty(product.GetMaker())) {
        PFactoryInfo info{};
        if (factory->getFactoryInfo(&info) == kResultOk) {
            product.SetMaker(FixedText(info.vendor).GetCString());
            product.SetLegalNotice(FixedText(info.vendor).GetCString());
        }
    }
}

// Tries three routes in turn: the component itself when it also implements the controller
// interface, then the class id the component names, then the module's controller classes. Null
// means there is no controller, which the adapter accepts. The caller owns the returned reference.
IEditController* FindController(IPluginFactory* factory, IComponent* component)
{
    if (IEditController* single = Query<IEditController>(component))
        return single;
    TUID cid{};
    if (component->getControllerClassId(cid) == kResultOk)
        if (IEditController* controller = CreateInstance<IEditController>(factory, cid))
            return controller;
    IEditController* last = nullptr;
    const int32 count = std::max<int32>(factory->countClasses(), 0);
    for (int32 i = 0; i < count; ++i) {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || !FixedEquals(info.category, kControllerClass))
            continue;
        if (IEditController* controller = CreateInstance<IEditController>(factory, info.cid)) {
            // Keeps one reference at a time: when several controller classes can be created, the
            // earlier ones are released and the last is returned.
            ReleaseAndClear(last);
            last = controller;
        }
    }
    return last;
}

} // namespace

// The first row whose prefix fits wins, so the bare "Fx" row must stay last or it would swallow
// the more specific ones. "Fx|Delay|Reverb" gives 8, "Instrument|Synth" gives 1, "Fx|EQ" falls
// through to 0, and a text that fits no row gives 14, as does null.
int CategoryFromSubCategories(const char* subCategories)
{
    static const struct
    {
        const char* prefix;
        int category;
    } rows[] = {{"Fx|Analyzer", 3}, {"Fx|Dynamics", 4},    {"Fx|Filter", 6},  {"Fx|Distortion", 7}, {"Fx|Delay", 8},
                {"Fx|Reverb", 9},   {"Fx|Modulation", 10}, {"Instrument", 1}, {"Fx|Generator", 12}, {"Fx", 0}};
    if (subCategories == nullptr)
        return 14;
    for (const auto& row : rows)
        if (std::strncmp(subCategories, row.prefix, std::strlen(row.prefix)) == 0)
            return row.category;
    return 14;
}

bool CVST3Preset::Load()
{
    // Only a preset without a usable parameter id reports failure. After Forget both pointers are
    // null, so nothing is sent but the result is still true.
    if (m_parameterId < 0)
        return false;
    if (m_controller != nullptr)
        m_controller->setParamNormalized(static_cast<ParamID>(m_parameterId), m_value);
    // setParamNormalized changes the controller without telling the host, so the edit is also
    // reported through the handler, as if the plug-in had made it itself.
    if (m_handler != nullptr)
        m_handler->performEdit(static_cast<ParamID>(m_parameterId), m_value);
    return true;
}

// Each failure path releases what was obtained so far in reverse order and returns null. The
// module is a local that is destroyed on return, after those releases, so the plug-in's code is
// still loaded while they run.
CVST3PluginAdapter* CVST3PluginAdapter::Create(const char* path, const TUID classId)
{
    auto module = std::make_unique<CVST3Module>();
    if (!module->Open(path))
        return nullptr;
    IPluginFactory* factory = module->GetFactory();
    if (factory == nullptr)
        return nullptr;
    IComponent* component = CreateInstance<IComponent>(factory, classId);
    IAudioProcessor* processor = Query<IAudioProcessor>(component);
    // A null component also gives a null processor, so here only the component can need releasing.
    if (component == nullptr || processor == nullptr) {
        ReleaseAndClear(component);
        factory->release();
        return nullptr;
    }
    DSP::CFilterProductInfo product;
    FillProduct(factory, classId, product);
    // Declared after the module and freed only at return, so on a failed initialize the component
    // is released while the host object it was given still exists.
    auto host = std::make_unique<CVST3HostApplication>();
    if (component->initialize(static_cast<IHostApplication*>(host.get())) != kResultOk) {
        component->terminate();
        processor->release();
        component->release();
        factory->release();
        return nullptr;
    }
    IEditController* controller = FindController(factory, component);
    if (controller != nullptr)
        controller->initialize(static_cast<IHostApplication*>(host.get()));
    // host.release() passes ownership of the host object to the adapter, which must keep it until
    // the plug-in has been terminated.
    auto* adapter =
        new CVST3PluginAdapter(std::move(module), component, processor, controller, host.release(), classId, product);
    // These are Create's own references; the constructor has added the adapter's for the component
    // and the controller.
    ReleaseAndClear(controller);
    processor->release();
    component->release();
    factory->release();
    return adapter;
}

CVST3PluginAdapter::CVST3PluginAdapter(std::unique_ptr<CVST3Module> module, IComponent* component,
                                       IAudioProcessor* processor, IEditController* controller,
                                       CVST3HostApplication* host, const TUID classId,
                                       const DSP::CFilterProductInfo& product)
    : DSP::CFilterProductInfo(nullptr, nullptr, nullptr, nullptr, nullptr, kNoCategoryInfo),
      m_module(std::move(module)), m_component(component), m_controller(controller), m_host(host)
{
    // Copied before the preset file is built, because that is given the member and not the
    // caller's array.
    std::memcpy(m_classId, classId, sizeof(TUID));
    m_presetFile = std::make_unique<CVST3PresetFile>(m_classId, component, controller);
    m_component->addRef();
    if (m_controller != nullptr) {
        m_controller->addRef();
        // The connection is made before the state is handed over, so both halves can already
        // exchange messages when the controller receives it.
        ConnectOrDisconnect(true);
        IPtr<MemoryStream> state = owned(new MemoryStream());
        // After getState the stream stands at the end of the written data; without the seek to 0
        // the controller would read nothing.
        if (m_component->getState(state) == kResultOk && state->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
            m_controller->setComponentState(state);
    }
    m_processor = std::make_unique<CVST3AudioProcessor>(processor, component, controller);
    CopyFrom(product);
    if (m_controller != nullptr) {
        // The handler is given the address of the processor's parameter adapter, so the processor
        // has to exist first, and the destructor must cut this link before it destroys the
        // processor.
        m_handler = new CVST3ComponentHandler(&m_processor->GetParamsAdapter());
        m_controller->setComponentHandler(m_handler);
        if (IEditController2* controller2 = Query<IEditController2>(m_controller)) {
            controller2->setKnobMode(kLinearMode);
            controller2->release();
        }
        // createView returns a reference that belongs to the caller, so it is released below
        // whether or not an editor was built. With no view for this platform, m_editor stays null.
        if (IPlugView* view = m_controller->createView(ViewType::kEditor)) {
            if (view->isPlatformTypeSupported(kVST3PlatformType) == kResultOk)
                m_editor = new CVST3EditorAdapter(view);
            view->release();
        }
    }
    // Comes last because the presets store m_controller and m_handler as they are at this moment.
    BuildPresets();
}

// Links or unlinks both directions, and does nothing unless both halves offer a connection point.
// The destructor calls it with false while both are still initialised.
void CVST3PluginAdapter::ConnectOrDisconnect(bool connect)
{
    IConnectionPoint* controllerPoint = Query<IConnectionPoint>(m_controller);
    IConnectionPoint* componentPoint = Query<IConnectionPoint>(m_component);
    if (controllerPoint != nullptr && componentPoint != nullptr) {
        if (connect) {
            controllerPoint->connect(componentPoint);
            componentPoint->connect(controllerPoint);
        } else {
            controllerPoint->disconnect(componentPoint);
            componentPoint->disconnect(controllerPoint);
        }
    }
    ReleaseAndClear(componentPoint);
    ReleaseAndClear(controllerPoint);
}

// Makes one preset for each program of the root unit's list, driven by the first program-change
// parameter of that unit. The list stays empty if the controller, its unit interface or a matching
// list with programs is absent.
void CVST3PluginAdapter::BuildPresets()
{
    if (m_controller == nullptr)
        return;
    const int32 count = std::clamp<int32>(m_controller->getParameterCount(), 0, CVST3HostParamsAdapter::kMaxParameters);
    int programParameter = -1;
    ParameterInfo programInfo{};
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (m_controller->getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange) != 0 && info.unitId == kRootUnitId) {
            programParameter = i;
            programInfo = info;
            break;
        }
    }
    if (programParameter <= 0)
        return;
    IUnitInfo* units = Query<IUnitInfo>(m_controller);
    if (units == nullptr)
        return;
    UnitInfo root{};
    bool haveRoot = false;
    // Negative counts from the plug-in are treated as zero here and in the loops below.
    const int32 unitCount = std::max<int32>(units->getUnitCount(), 0);
    for (int32 j = 0; j < unitCount && !haveRoot; ++j)
        haveRoot = units->getUnitInfo(j, root) == kResultOk && root.id == kRootUnitId;
    if (haveRoot && root.programListId != kNoProgramListId) {
        const int32 lists = std::max<int32>(units->getProgramListCount(), 0);
        for (int32 k = 0; k < lists; ++k) {
            ProgramListInfo list{};
            if (units->getProgramListInfo(k, list) != kResultOk || list.id != root.programListId ||
                list.programCount <= 0)
                continue;
            // A plug-in's count is only believed as far as it is plausible.
            const int32 programs = std::min<int32>(list.programCount, CVST3HostParamsAdapter::kMaxParameters);
            m_presets.reserve(static_cast<std::size_t>(programs));
            for (int32 l = 0; l < programs; ++l) {
                String128 name{};
                Core::CCharString text;
                if (units->getProgramName(list.id, l, name) == kResultOk) {
                    text = FromString128(name);
                } else {
                    char fallback[32];
                    std::snprintf(fallback, sizeof(fallback), "Preset %d", static_cast<int>(l));
                    text = fallback;
                }
                // Spreads the programs evenly over 0..1, as a stepped parameter expects: with 5
                // programs, index 1 gives 1/4 = 0.25 and index 4 gives 1. A single program gets 0,
                // and the test avoids dividing by zero.
                const double value = programs > 1 ? static_cast<double>(l) / (programs - 1) : static_cast<double>(l);
                m_presets.emplace_back(programInfo.id, value, m_controller, m_handler, text.GetCString());
            }
            break;
        }
    }
    units->release();
}

bool CVST3PluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    // The write stands before "&& ok" so that it still happens after an earlier one failed; the
    // other order would skip the remaining fields.
    ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
    IPtr<MemoryStream> chunk = owned(new MemoryStream());
    if (m_component->getState(chunk) == kResultOk)
        ok = stream.WriteData("chunk", chunk->getData(), static_cast<std::size_t>(chunk->getSize())) && ok;
    else
        ok = false;
    // The controller's block is optional: a controller that cannot supply its state does not make
    // the save fail, unlike the component.
    if (m_controller != nullptr) {
        IPtr<MemoryStream> controllerChunk = owned(new MemoryStream());
        if (m_controller->getState(controllerChunk) == kResultOk)
            ok = stream.WriteData("controllerChunk", controllerChunk->getData(),
                                  static_cast<std::size_t>(controllerChunk->getSize())) &&
                 ok;
    }
    return ok;
}

// Restores in a fixed order: bypass, the component's state, the same state shown to the
// controller, then the controller's own state. An incremental stream may lack fields and still
// succeeds; otherwise version, bypass and chunk must all be present, though an empty chunk is
// merely not applied.
bool CVST3PluginAdapter::DeSerialize(Serialization::IReadDataStream& stream)
{
    std::int32_t version = 0;
    const bool versionRead = stream.ReadInt("version", &version);
    bool bypassed = m_processor->IsBypassed();
    const bool bypassRead = stream.ReadBool("bypassed", &bypassed);
    if (bypassRead)
        m_processor->SetBypass(bypassed);
    // The memory streams only point at the blocks, which outlive them.
    const auto state = PluginHost::ReadBlock(stream, "chunk");
    const bool chunkRead = state.read;
    if (chunkRead && state.data != nullptr && state.size > 0) {
        IPtr<MemoryStream> chunk = owned(new MemoryStream(state.data.get(), static_cast<TSize>(state.size)));
        m_component->setState(chunk);
        // The component has moved the read position, so the controller needs the stream rewound to
        // see the same bytes.
        if (m_controller != nullptr && chunk->seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
            m_controller->setComponentState(chunk);
    }
    if (m_controller != nullptr) {
        const auto controllerState = PluginHost::ReadBlock(stream, "controllerChunk");
        if (controllerState.read && controllerState.data != nullptr && controllerState.size > 0) {
            IPtr<MemoryStream> chunk =
                owned(new MemoryStream(controllerState.data.get(), static_cast<TSize>(controllerState.size)));
            m_controller->setState(chunk);
        }
    }
    return (versionRead && bypassRead && chunkRead) || stream.IsIncremental();
}

// The order matters: borrowed pointers are dropped first, then processing stops, the view goes,
// the controller and component are terminated, and only then are the host object and the module
// let go.
CVST3PluginAdapter::~CVST3PluginAdapter()
{
    if (m_controller != nullptr)
        ConnectOrDisconnect(false);
    m_presetFile->ForgetPlugin();
    for (auto& preset : m_presets)
        preset.Forget();
    // A plug-in is never terminated while active.
    m_processor->Deactivate();
    m_processor->ReleasePlugin();
    if (m_editor != nullptr)
        m_editor->Close();
    // The view is the module's object: it goes while the plug-in is still initialised.
    ReleaseAndClear(m_editor);
    // The controller still holds the handler at this point, while the parameters behind it die
    // with m_processor further down.
    if (m_handler != nullptr)
        m_handler->ForgetParameters();
    if (m_controller != nullptr) {
        m_controller->setComponentHandler(nullptr);
        m_controller->terminate();
        ReleaseAndClear(m_controller);
    }
    m_component->terminate();
    ReleaseAndClear(m_component);
    ReleaseAndClear(m_handler);
    m_processor.reset();
    m_host.reset();
    // Last, since the calls above, release included, run code that lives in the module.
    m_module->Close();
}

Core::CCharString CVST3PluginAdapter::CVST3ShellIterator::GetName() const
{
    return FixedText(m_info.name);
}

// Starts or restarts the walk. An open module and a factory already held are reused; if either
// cannot be had, the index stays at -1 and IsEnd is true.
void CVST3PluginAdapter::CVST3ShellIterator::GoToFirst()
{
    m_index = -1;
    if (!m_module.IsOpen()) {
        if (!m_module.Open(m_path.GetCString()))
            return;
    }
    if (m_factory == nullptr)
        m_factory = m_module.GetFactory();
    if (m_factory == nullptr)
        return;
    GoToNext();
}

// Searches from the class after the current one. For a module listing audio, controller, audio,
// the index goes 0, 2, then -1. As -1 is also the starting point, a call made at the end begins
// again at class 0, so callers test IsEnd first.
void CVST3PluginAdapter::CVST3ShellIterator::GoToNext()
{
    if (m_factory == nullptr) {
        m_index = -1;
        return;
    }
    const int32 count = std::max<int32>(m_factory->countClasses(), 0);
    for (int32 i = m_index + 1; i < count; ++i) {
        PClassInfo info{};
        if (m_factory->getClassInfo(i, &info) == kResultOk && FixedEquals(info.category, kAudioModuleClass)) {
            m_info = info;
            m_index = i;
            return;
        }
    }
    m_index = -1;
}

void CVST3PluginAdapter::CVST3ShellIterator::GoToEnd()
{
    // The factory belongs to the module, so its reference goes before the module is closed.
    ReleaseAndClear(m_factory);
    m_module.Close();
    m_index = -1;
}

// Reads the class records without creating an instance. False also covers a module that does not
// open or has no factory.
bool VST3ModuleHasClass(const char* path, const TUID classId)
{
    CVST3Module module;
    if (!module.Open(path))
        return false;
    IPluginFactory* factory = module.GetFactory();
    if (factory == nullptr)
        return false;
    bool found = false;
    const int32 count = std::max<int32>(factory->countClasses(), 0);
    for (int32 i = 0; i < count && !found; ++i) {
        PClassInfo info{};
        found = factory->getClassInfo(i, &info) == kResultOk && SameClass(info.cid, classId);
    }
    factory->release();
    return found;
}

} // namespace Tessik::Audio::VST3Host
