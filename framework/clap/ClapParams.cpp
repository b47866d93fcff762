// Parameters: ids are the model's indices; values are plain values in the
// units the user sees; texts are the product's display texts with the unit.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/clap/ClapExtensions.h"
#include "framework/clap/ClapPlugin.h"

namespace vexil::clap {

namespace {

// Host ids at or above 0x7FFFFFFF are refused before the cast, so none can wrap to a negative
// index. Any other range check is left to the product's Param.
IParameter* ParamOf(VexilBase& plug, clap_id id) {
    return id < 0x7FFFFFFFu ? plug.Param(static_cast<int>(id)) : nullptr;
}

// Every whole value from minimum to maximum has a name of its own.
bool NamesEveryValue(const IParameter& param) {
    // A parameter with no value texts is never an enum. A NaN or negative span fails the first
    // test, and spans over 4096 are refused so the loop below stays short. For example, with min 0
    // and max 3 the texts for 0, 1, 2 and 3 are checked, and one empty text is enough to drop the
    // enum flag.
    if (param.ValueTextCount() == 0) return false;
    const double span = param.Maximum() - param.Minimum();
    if (!(span >= 0.0) || span > 4096.0) return false;
    // Both bounds are truncated, so fractional limits are checked only at their whole parts.
    for (int v = TruncToInt(param.Minimum()), last = TruncToInt(param.Maximum()); v <= last; ++v)
        if (param.ValueTextFor(v)[0] == '\0') return false;
    return true;
}

// A null record answers zero parameters.
std::uint32_t CLAP_ABI ParamsCount(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self ? static_cast<std::uint32_t>(self->Plug().NParams()) : 0u;
}

// Each shim here rejects a null record or a null out-pointer before forwarding, so the member
// functions never see a null info, value, out or text.
bool CLAP_ABI ParamsInfo(const clap_plugin_t* plugin, std::uint32_t index,
                         clap_param_info_t* info) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && info && self->ParamInfo(index, info);
}

bool CLAP_ABI ParamsValue(const clap_plugin_t* plugin, clap_id id, double* value) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && value && self->ParamValue(id, value);
}

bool CLAP_ABI ParamsToText(const clap_plugin_t* plugin, clap_id id, double value, char* out,
                           std::uint32_t capacity) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    // A zero capacity is refused before ValueToText runs.
    return self && out && capacity > 0 && self->ValueToText(id, value, out, capacity);
}

bool CLAP_ABI ParamsToValue(const clap_plugin_t* plugin, clap_id id, const char* text,
                            double* value) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && text && value && self->TextToValue(id, text, value);
}

void CLAP_ABI ParamsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                          const clap_output_events_t* out) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->Flush(in, out);
}

}  // namespace

// The entries follow the CLAP params table order: count, get_info, get_value, value_to_text,
// text_to_value, flush.
const clap_plugin_params_t kParams{ParamsCount,  ParamsInfo,    ParamsValue,
                                   ParamsToText, ParamsToValue, ParamsFlush};

bool ClapPlugin::ParamInfo(std::uint32_t index, clap_param_info_t* info) {
    const IParameter* param = ParamOf(*plug_, index);
    if (!param) return false;
    std::memset(info, 0, sizeof *info);
    // The id is the parameter's index, so every later call with this id reaches the same parameter
    // through ParamOf.
    info->id = index;
    std::uint32_t flags = CLAP_PARAM_IS_AUTOMATABLE;
    // Toggles and choices are stepped, and they are enums only when every whole value has a name.
    // Integers are stepped without names. Every other kind is reported as continuous.
    switch (param->Kind()) {
        case ParamKind::Toggle:
        case ParamKind::Choice:
            flags |= CLAP_PARAM_IS_STEPPED;
            if (NamesEveryValue(*param)) flags |= CLAP_PARAM_IS_ENUM;
            break;
        case ParamKind::Integer:
            flags |= CLAP_PARAM_IS_STEPPED;
            break;
        default:
            break;
    }
    info->flags = flags;
    CopyText(info->name, sizeof info->name, param->Name());
    info->min_value = param->Minimum();
    info->max_value = param->Maximum();
    // defaults_ holds the values captured at construction. They are clamped into the range
    // reported now: a saved 12 with a range of 0..10 is reported as 10.
    const double d = defaults_[index];
    info->default_value = d < info->min_value   ? info->min_value
                          : d > info->max_value ? info->max_value
                                                : d;
    return true;
}

bool ClapPlugin::ParamValue(clap_id id, double* value) {
    const IParameter* param = ParamOf(*plug_, id);
    if (!param) return false;
    *value = param->Value();
    return true;
}

bool ClapPlugin::ValueToText(clap_id id, double value, char* out, std::uint32_t capacity) {
    const IParameter* param = ParamOf(*plug_, id);
    // NaN and infinite values are refused before any formatting or truncation.
    if (!param || !std::isfinite(value)) return false;
    // There is room for the value text, one space, the label and a terminator.
    char text[IParameter::kTextSize + IParameter::kLabelSize + 2];
    // Formatting is limited to kTextSize, so the appended label still fits in the buffer.
    param->FormatValue(value, false, text, IParameter::kTextSize);
    // Named values carry their meaning; numbers get their unit.
    const bool named = param->ValueTextCount() > 0 && param->ValueTextFor(TruncToInt(value))[0];
    if (!named && param->Label()[0] != '\0') {
        std::strcat(text, " ");
        std::strcat(text, param->Label());
    }
    CopyText(out, capacity, text);
    return true;
}

bool ClapPlugin::TextToValue(clap_id id, const char* text, double* value) {
    const IParameter* param = ParamOf(*plug_, id);
    if (!param) return false;
    double named = 0.0;
    // Exact value texts are tried first, so a name wins over a numeric reading of the same text.
    if (param->FindValueByText(text, named)) {
        *value = named;
        return true;
    }
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // If end equals text, no number was read.
    if (end == text || !std::isfinite(parsed)) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Whatever follows the number must be the unit, or nothing.
    const char* label = param->Label();
    // The rest must begin with the label, and only the label's length is compared. With label
    // "ms", "20 ms" gives 20 and "20 Hz" is refused. Any trailing text is refused when there is no
    // label.
    if (*end != '\0' && (label[0] == '\0' || std::strncmp(end, label, std::strlen(label)) != 0))
        return false;
    // Numbers outside the range are clamped, not refused: "150 %" with a maximum of 100 gives 100.
    // Values matched by name return earlier and are not clamped.
    const double lo = param->Minimum(), hi = param->Maximum();
    *value = parsed < lo ? lo : parsed > hi ? hi : parsed;
    return true;
}

}  // namespace vexil::clap
