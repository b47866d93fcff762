// One loaded plug-in as the host's commands see it, whatever its format:
// each format (host/vst2, host/clap, ...) implements this interface over its
// own calls. Parameter values at this boundary are normalized (0..1) and
// parameters and programs are numbered from 0.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "QuorvexVersion.h"

namespace vhost {

// How the host names itself; tests pose as other hosts by changing it.
struct HostIdentity {
    std::string vendor = "Quorvex";
    std::string product = "quorvex-host";
    std::int32_t vendorVersion = QUORVEX_VERSION_DECIMAL;  // decimal-coded major, minor, bugfix
};

struct TransportSettings {
    double tempo = 120.0;
    std::int32_t timeSigNumerator = 4;
    std::int32_t timeSigDenominator = 4;
    bool playing = true;
};

struct LoadOptions {
    HostIdentity identity;
    double sampleRate = 44100.0;
    std::int32_t blockSize = 512;
};

enum class ProcessForm { Replacing, Accumulating, Double };

// A parameter change at a frame of the block being processed.
struct ParamChange {
    std::uint32_t frame;
    int index;
    float normalized;
};

// What the plug-in reported of its editor's gestures.
struct EditEvent {
    enum class Kind { Value, Begin, End };
    Kind kind;
    int index;
    float normalized;  // for Value, else 0
};

class Plugin {
  public:
    virtual ~Plugin() = default;

    // "VST 2", "CLAP", ...
    virtual const char* FormatName() const = 0;
    virtual const std::string& Path() const = 0;
    // The plug-in's name as a host lists it.
    virtual std::string Name() = 0;
    // The text `quorvex-host info` prints: everything the format tells.
    virtual std::string Describe() = 0;

    // Audio channels: the main input first, then any side-chain; the main output.
    virtual int NumInputs() const = 0;
    virtual int NumOutputs() const = 0;

    virtual int NumParams() const = 0;
    virtual std::string ParamName(int index) = 0;
    virtual std::string ParamLabel(int index) = 0;
    virtual std::string ParamDisplay(int index) = 0;
    virtual float GetParam(int index) = 0;
    // Not while processing: a change then is a ParamChange of a block.
    virtual void SetParam(int index, float normalized) = 0;
    // The text the parameter would show at a position, the value unchanged.
    virtual std::string DisplayAt(int index, float normalized) = 0;
    // Sets a parameter to a plain value, the number its display shows,
    // through the format's own plain values where it has them (CLAP values
    // and LV2 control ports are plain; a VST 3 controller converts them), held
    // to the parameter's range and, when stepped, to the nearest step. False,
    // nothing changed, when the format has no such path.
    virtual bool SetParamPlain(int index, double plain) { return false; }

    virtual int NumPrograms() const = 0;
    virtual int Program() = 0;
    virtual void SetProgram(int index) = 0;
    virtual std::string ProgramName() = 0;
    virtual std::string ProgramNameIndexed(int index) = 0;

    // The whole state as the format stores it in a project; Load is false
    // when the plug-in refused it.
    virtual std::vector<std::uint8_t> SaveState() = 0;
    virtual bool LoadState(const std::vector<std::uint8_t>& data) = 0;

    // Processing setup; changing either while active deactivates around it.
    virtual double SampleRate() const = 0;
    virtual std::int32_t BlockSize() const = 0;
    virtual void SetSampleRate(double rate) = 0;
    virtual void SetBlockSize(std::int32_t frames) = 0;
    virtual void Resume() = 0;   // ready to process
    virtual void Suspend() = 0;  // processing over
    virtual bool Active() const = 0;
    // For a caller that runs no audio (a snapshot): the values set since the
    // last block reach the product as the format's next block would bring
    // them, without processing a sample, so that what follows the signal
    // shows its state before any audio. Formats that apply values at once
    // have nothing to do.
    virtual void SettleWithoutAudio() {}

    // One block, at most the block size, with the parameter changes that
    // fall in it (frames ascending, relative to the block). Moves the
    // transport on by the block. False when the form is not supported or the
    // block is too long.
    virtual bool Supports(ProcessForm form) const = 0;
    virtual bool Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                         std::span<const ParamChange> changes) = 0;
    virtual bool Process(double** inputs, double** outputs, std::int32_t frames,
                         std::span<const ParamChange> changes) = 0;
    virtual TransportSettings& Transport() = 0;
    virtual void RestartTransport() = 0;

    // Editor. The parent is a native window (an HWND on Windows, an X11
    // window id carried in the pointer on Linux). EditorIdle gives the
    // editor the host's main-thread time.
    virtual bool HasEditor() const = 0;
    // The host's word on the editor's scale (device pixels per editor
    // pixel), given before the editor opens and kept for later openings:
    // CLAP set_scale, VST 3 setContentScaleFactor, LV2's ui:scaleFactor
    // option. False when the plug-in refused it or the format has no such
    // call (VST 2); the editor then follows its own settings and the
    // desktop's.
    virtual bool SetEditorScale(double scale) {
        (void)scale;
        return false;
    }
    // Width and height; empty when the plug-in reports none.
    virtual std::optional<std::pair<int, int>> EditorExtent() = 0;
    virtual bool OpenEditor(void* parent) = 0;
    virtual void EditorIdle() = 0;
    virtual void CloseEditor() = 0;
    virtual bool EditorOpen() const = 0;

    // The gestures and values the editor reported since the last call.
    virtual std::vector<EditEvent> TakeEdits() = 0;
};

// Loads the plug-in in the file or bundle at 'path', the format chosen by
// its extension (".clap" is CLAP; libraries and anything else VST 2), and
// prepares it at the options' rate and block size. Throws HostError with a
// one-line reason.
std::unique_ptr<Plugin> LoadPlugin(const std::string& path, const LoadOptions& options = {});

}  // namespace vhost
