/*
 * Forwards each adapter request to the VexilBase model and keeps no state of its own. Value
 * changes follow one pattern: store into the IParameter, then notify the product. Notification
 * happens at once through ParamChanged, or through ParamChangedOutside for changes made off the
 * audio thread, which ApplyPendingChanges later delivers. Programs, state and lifecycle calls pass
 * straight to the model, and processing binds the given channel tables before running a block.
 */
#include "framework/core/PluginPort.h"

#include "framework/core/ProductState.h"
#include "framework/core/SliceChannels.h"
#include "framework/core/VexilBase.h"
#include "framework/platform/Trace.h"

namespace vexil {

bool PluginPort::SetFromHost(int paramIdx, double plain) {
    IParameter* param = plug_->Param(paramIdx);
    // SetClamped refuses only a value that is not a number, so any other plain value is stored
    // clamped and notifies.
    if (!param || !param->SetClamped(plain)) return false;
    plug_->ParamChanged(paramIdx);
    return true;
}

bool PluginPort::SetNormalizedFromHost(int paramIdx, double normalized) {
    if (!StoreNormalized(paramIdx, normalized)) return false;
    plug_->ParamChanged(paramIdx);
    return true;
}

bool PluginPort::SetFromHostPending(int paramIdx, double plain) {
    IParameter* param = plug_->Param(paramIdx);
    // The raw value is compared before clamping, so 150 against a held maximum of 100 still stores
    // and marks a change. A value that is not a number fails the comparison and is then refused by
    // SetClamped.
    if (!param || plain == param->Value() || !param->SetClamped(plain)) return false;
    plug_->ParamChangedOutside(paramIdx);
    return true;
}

bool PluginPort::StoreNormalized(int paramIdx, double normalized) {
    IParameter* param = plug_->Param(paramIdx);
    if (!param) return false;
    param->SetFromNormalized(normalized);
    return true;
}

void PluginPort::BeginEdit(int paramIdx) {
    if (IHostServices* host = plug_->HostServices()) host->BeginEdit(paramIdx);
}

void PluginPort::SetFromEditor(int paramIdx, double normalized) {
    // The plug-in lock serializes the editor's change with other locked model work. The host hears
    // the new position before the parameter stores it and the change is queued.
    ScopedLock hold(plug_->PluginLock());
    IParameter* param = plug_->Param(paramIdx);
    if (!param) return;
    VEXIL_TRACE("%d:%f", paramIdx, normalized);
    if (IHostServices* host = plug_->HostServices()) host->Automate(paramIdx, normalized);
    param->SetFromNormalized(normalized);
    plug_->ParamChangedOutside(paramIdx);
}

void PluginPort::EndEdit(int paramIdx) {
    if (IHostServices* host = plug_->HostServices()) host->EndEdit(paramIdx);
}

void PluginPort::TakePendingChanges() {
    plug_->ApplyPendingChanges();
}

bool PluginPort::RecallProgram(int index) {
    return plug_->RecallPreset(index);
}

void PluginPort::StoreProgram(const char* name) {
    plug_->StoreIntoCurrentPreset(name);
}

void PluginPort::EnsureDefaultProgram() {
    plug_->EnsureDefaultPreset();
}

bool PluginPort::WriteChunk(GrowBuffer& chunk, bool bank) {
    return plug_->WriteChunk(chunk, bank);
}

bool PluginPort::ReadChunk(const GrowBuffer& chunk, bool bank) {
    return plug_->ReadChunk(chunk, bank);
}

bool PluginPort::SaveState(GrowBuffer& out) {
    return SaveProductState(*plug_, out);
}

bool PluginPort::LoadState(const void* data, std::size_t size) {
    return LoadProductState(*plug_, data, size);
}

void PluginPort::RestartAll() {
    plug_->NotifyAllParamsChanged();
}

void PluginPort::SetActive(bool on) {
    plug_->SetActive(on);
}

void PluginPort::Reset() {
    plug_->ResetState();
}

void PluginPort::Process(SliceChannels& channels, bool wide, int frames) {
    channels.Run(*plug_, wide, frames);
}

void PluginPort::Process(float** inputs, int nIn, float** outputs, int nOut, int frames,
                         bool accumulate) {
    plug_->BindInputs(0, nIn, inputs, frames);
    plug_->BindOutputs(0, nOut, outputs);
    if (accumulate)
        plug_->RunBlockAccumulating(frames);
    else
        plug_->RunBlock32(frames);
}

void PluginPort::Process(double** inputs, int nIn, double** outputs, int nOut, int frames) {
    plug_->BindInputs(0, nIn, inputs);
    plug_->BindOutputs(0, nOut, outputs, frames);
    plug_->RunBlock(frames);
}

void PluginPort::HandleMidi(const MidiMessage& message) {
    // The host's answer from SendMidi is not checked, so a message the host refuses is dropped.
    if (IHostServices* host = plug_->HostServices()) host->SendMidi(message);
}

}  // namespace vexil
