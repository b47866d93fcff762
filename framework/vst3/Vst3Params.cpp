// The controller side: parameters (the product's by index, then bypass and
// the program), their texts and shapes, and the program list. Every call
// here arrives on the host's user-interface thread.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/vst3/Vst3Plugin.h"
#include "framework/vst3/Vst3Text.h"

namespace vexil::vst3 {

namespace {

// Every whole value from minimum to maximum has a name of its own.
bool NamesEveryValue(const IParameter& param) {
    if (param.ValueTextCount() == 0) return false;
    const double span = param.Maximum() - param.Minimum();
    if (!(span >= 0.0) || span > 4096.0) return false;
    for (int v = TruncToInt(param.Minimum()), last = TruncToInt(param.Maximum()); v <= last; ++v)
        if (param.ValueTextFor(v)[0] == '\0') return false;
    return true;
}

int32 StepCount(const IParameter& param) {
    switch (param.Kind()) {
        case ParamKind::Toggle:
            return 1;
        case ParamKind::Choice:
        case ParamKind::Integer: {
            const double span = param.Maximum() - param.Minimum();
            const double step = param.Step() > 0.0 ? param.Step() : 1.0;
            const double steps = std::floor(span / step + 0.5);
            return steps >= 1.0 && steps < 1e6 ? static_cast<int32>(steps) : 0;
        }
        default:
            return 0;
    }
}

double Clamp01(double v) {
    return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

// Reads a number that may be followed by the unit, or nothing else.
bool ParseNumber(const char* text, const char* unit, double& out) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || !std::isfinite(parsed)) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0' && (unit[0] == '\0' || std::strncmp(end, unit, std::strlen(unit)) != 0))
        return false;
    out = parsed;
    return true;
}

}  // namespace

double Vst3Plugin::PlainOf(const IParameter& param, double normalized) const {
    const double n = std::isnan(normalized) ? 0.0 : Clamp01(normalized);
    const double lo = param.Minimum(), hi = param.Maximum();
    double v = lo + std::pow(n, param.ShapeExponent()) * (hi - lo);
    if (param.Kind() != ParamKind::Continuous && param.Step() > 0.0)
        v = std::floor(v / param.Step() + 0.5) * param.Step();
    return v >= hi ? hi : v;
}

double Vst3Plugin::ProgramNormalized(int program) const {
    const int last = ListedPrograms() - 1;
    for (int k = 1; k <= last; ++k)
        if (listed_[static_cast<std::size_t>(k)] == program)
            return Clamp01(static_cast<double>(k) / last);
    return 0.0;  // the first entry stands for a slot the list does not show
}

int Vst3Plugin::ProgramAt(double normalized) const {
    const int last = ListedPrograms() - 1;
    if (last < 0) return -1;
    const double n = std::isnan(normalized) ? 0.0 : Clamp01(normalized);
    const int k = static_cast<int>(std::floor(n * last + 0.5));
    return listed_[static_cast<std::size_t>(k < 0 ? 0 : k > last ? last : k)];
}

void Vst3Plugin::SyncControllerValues() {
    for (int i = 0, n = ProductParams(); i < n; ++i)
        if (const IParameter* param = plug_->Param(i)) controller_[i] = param->Normalized();
    controllerBypass_ = bypass_.load() ? 1.0 : 0.0;
    controllerProgram_ = ProgramNormalized(plug_->CurrentPreset());
}

// A program the processor was sent, loaded on this thread.
void Vst3Plugin::TakeProgramRequest(bool tellHost) {
    const int program = programRequest_.exchange(-1);
    if (program < 0 || program >= plug_->NPresets() || program == plug_->CurrentPreset()) return;
    const int n = ProductParams();
    for (int i = 0; i < n; ++i) beforeProgram_[i] = controller_[i];
    {
        ScopedLock hold(plug_->PluginLock());
        port_.RecallProgram(program);
    }
    SyncControllerValues();
    // Hosts hear of the program's values from the processor's next block
    // and from a restart on the editor's next timer tick. Neither reaches a
    // host that keeps values of its own for its controls while no editor is
    // open: it follows only edits. So the values the load changed are
    // performed as edits, here on the host's user-interface thread (a
    // restart from inside its program load can deadlock it). No gesture
    // frames them: they are no user's drag.
    editedForOutput_.MarkAll();
    Restart(kParamValuesChanged);
    if (!tellHost || !handler_) return;
    for (int i = 0; i < n; ++i)
        if (controller_[i] != beforeProgram_[i])
            handler_->performEdit(static_cast<ParamID>(i), controller_[i]);
}

int32 VST3_API Vst3Plugin::getParameterCount() {
    return ProductParams() + 1 + (HasProgramParam() ? 1 : 0);
}

tresult VST3_API Vst3Plugin::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= getParameterCount()) return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.unitId = kRootUnitId;
    if (paramIndex == ProductParams()) {
        info.id = kBypassId;
        ToUtf16(info.title, 128, "Bypass");
        ToUtf16(info.shortTitle, 128, "Bypass");
        info.stepCount = 1;
        info.flags = kCanAutomate | kIsBypass;
        return kResultOk;
    }
    if (paramIndex > ProductParams()) {
        info.id = kProgramId;
        ToUtf16(info.title, 128, "Program");
        ToUtf16(info.shortTitle, 128, "Program");
        info.stepCount = ListedPrograms() - 1;
        info.defaultNormalizedValue = 0.0;
        info.flags = kIsProgramChange | kIsList;
        return kResultOk;
    }
    const IParameter& param = *plug_->Param(paramIndex);
    info.id = static_cast<ParamID>(paramIndex);
    ToUtf16(info.title, 128, param.Name());
    ToUtf16(info.shortTitle, 128, param.Name());
    const bool named = NamesEveryValue(param);
    ToUtf16(info.units, 128, named ? "" : param.Label());
    info.stepCount = StepCount(param);
    info.defaultNormalizedValue = Clamp01(param.ToNormalized(defaults_[paramIndex]));
    info.flags = kCanAutomate | (named && info.stepCount > 0 ? kIsList : 0);
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                   String128 string) {
    if (!string || !std::isfinite(valueNormalized)) return kInvalidArgument;
    const double n = Clamp01(valueNormalized);
    if (id == kBypassId) {
        ToUtf16(string, 128, n >= 0.5 ? "On" : "Off");
        return kResultOk;
    }
    if (id == kProgramId && HasProgramParam()) {
        ScopedLock hold(plug_->PluginLock());
        ToUtf16(string, 128, plug_->PresetName(ProgramAt(n)));
        return kResultOk;
    }
    const IParameter* param = id < 0x7FFFFFFFu ? plug_->Param(static_cast<int>(id)) : nullptr;
    if (!param) return kInvalidArgument;
    // The position of the value the product holds shows that value itself:
    // going through the position can land a hair below a whole number.
    const double plain = param->Normalized() == n ? param->Value() : PlainOf(*param, n);
    char text[IParameter::kTextSize];
    param->FormatValue(plain, false, text, sizeof text);
    ToUtf16(string, 128, text);
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getParamValueByString(ParamID id, TChar* string,
                                                   ParamValue& valueNormalized) {
    if (!string) return kInvalidArgument;
    char text[256];
    FromUtf16(text, sizeof text, string, 128);
    if (id == kBypassId) {
        double v = 0.0;
        if (!std::strcmp(text, "On") || !std::strcmp(text, "Off"))
            v = text[1] == 'n' ? 1.0 : 0.0;
        else if (!ParseNumber(text, "", v))
            return kResultFalse;
        valueNormalized = v >= 0.5 ? 1.0 : 0.0;
        return kResultOk;
    }
    if (id == kProgramId && HasProgramParam()) {
        ScopedLock hold(plug_->PluginLock());
        for (int k : listed_)
            if (!std::strcmp(text, plug_->PresetName(k))) {
                valueNormalized = ProgramNormalized(k);
                return kResultOk;
            }
        return kResultFalse;
    }
    const IParameter* param = id < 0x7FFFFFFFu ? plug_->Param(static_cast<int>(id)) : nullptr;
    if (!param) return kInvalidArgument;
    double plain = 0.0;
    if (!param->FindValueByText(text, plain) && !ParseNumber(text, param->Label(), plain))
        return kResultFalse;
    // The position whose value is the one read, not a hair below it (which
    // a whole-number display would show one lower).
    double n = param->ToNormalized(plain);
    for (int k = 0; k < 16 && n < 1.0 && PlainOf(*param, n) < plain; ++k)
        n = std::nextafter(n, 2.0);
    valueNormalized = n;
    return kResultOk;
}

ParamValue VST3_API Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    const double n = std::isnan(valueNormalized) ? 0.0 : Clamp01(valueNormalized);
    if (id == kBypassId) return n >= 0.5 ? 1.0 : 0.0;
    if (id == kProgramId) return std::floor(n * (ListedPrograms() - 1) + 0.5);
    const IParameter* param = id < 0x7FFFFFFFu ? plug_->Param(static_cast<int>(id)) : nullptr;
    return param ? PlainOf(*param, n) : n;
}

ParamValue VST3_API Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (std::isnan(plainValue)) return 0.0;
    if (id == kBypassId) return plainValue >= 0.5 ? 1.0 : 0.0;
    if (id == kProgramId) {
        const int last = ListedPrograms() - 1;
        return last > 0 ? Clamp01(plainValue / last) : 0.0;
    }
    const IParameter* param = id < 0x7FFFFFFFu ? plug_->Param(static_cast<int>(id)) : nullptr;
    return param ? param->ToNormalized(plainValue) : Clamp01(plainValue);
}

ParamValue VST3_API Vst3Plugin::getParamNormalized(ParamID id) {
    // An open view without the host's timer: the host's reading values is
    // the user-interface thread's turn for what the editor sent.
    if (!hostTicks_ && uiPump_.load(std::memory_order_relaxed)) UiTick();
    if (id == kBypassId) return controllerBypass_;
    if (id == kProgramId) return controllerProgram_;
    return id < static_cast<ParamID>(ProductParams()) ? controller_[id] : 0.0;
}

tresult VST3_API Vst3Plugin::setParamNormalized(ParamID id, ParamValue value) {
    if (!std::isfinite(value)) return kInvalidArgument;
    const double n = Clamp01(value);
    if (id == kBypassId) {
        controllerBypass_ = n >= 0.5 ? 1.0 : 0.0;
        return kResultOk;
    }
    if (id == kProgramId) {
        if (!HasProgramParam()) return kInvalidArgument;
        // Loaded here, once: the host sends the processor the same value.
        // The host hears of the new values as edits made inside this call,
        // and by a restart on the next tick of its loop (a restart from
        // inside this call can deadlock a host loading a program).
        programRequest_.store(ProgramAt(n));
        TakeProgramRequest(true);
        controllerProgram_ = n;
        return kResultOk;
    }
    if (id >= static_cast<ParamID>(ProductParams())) return kInvalidArgument;
    // Stepped parameters hold a step, as the processor will.
    const IParameter& param = *plug_->Param(static_cast<int>(id));
    controller_[id] =
        param.Kind() == ParamKind::Continuous ? n : param.ToNormalized(PlainOf(param, n));
    return kResultOk;
}

int32 VST3_API Vst3Plugin::getUnitCount() {
    return 1;
}

tresult VST3_API Vst3Plugin::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (unitIndex != 0) return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    ToUtf16(info.name, 128, "Root");
    info.programListId = HasProgramList() ? kProgramListId : kNoProgramListId;
    return kResultOk;
}

int32 VST3_API Vst3Plugin::getProgramListCount() {
    return HasProgramList() ? 1 : 0;
}

tresult VST3_API Vst3Plugin::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    if (listIndex != 0 || !HasProgramList()) return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = kProgramListId;
    ToUtf16(info.name, 128, "Factory programs");
    info.programCount = ListedPrograms();
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getProgramName(ProgramListID listId, int32 programIndex,
                                            String128 name) {
    if (listId != kProgramListId || !HasProgramList() || !name || programIndex < 0 ||
        programIndex >= ListedPrograms())
        return kInvalidArgument;
    ScopedLock hold(plug_->PluginLock());
    ToUtf16(name, 128, plug_->PresetName(listed_[static_cast<std::size_t>(programIndex)]));
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getProgramInfo(ProgramListID, int32, CString, String128) {
    return kResultFalse;
}

tresult VST3_API Vst3Plugin::hasProgramPitchNames(ProgramListID, int32) {
    return kResultFalse;
}

tresult VST3_API Vst3Plugin::getProgramPitchName(ProgramListID, int32, int16, String128) {
    return kResultFalse;
}

UnitID VST3_API Vst3Plugin::getSelectedUnit() {
    return kRootUnitId;
}

tresult VST3_API Vst3Plugin::selectUnit(UnitID unitId) {
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult VST3_API Vst3Plugin::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unitId) {
    unitId = kRootUnitId;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::setUnitProgramData(int32, int32, IBStream*) {
    return kNotImplemented;
}

}  // namespace vexil::vst3
