// quorvex-host validate for VST 3 bundles: the groups a strict VST 3 host
// runs, and what they share. Most checks drive the plug-in's interfaces
// straight, in the orders real hosts use, besides what the host's instance
// does for the other commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vst3/Vst3Abi.h"
#include "host/validate/Validate.h"
#include "host/vst3/Vst3HostObjects.h"
#include "host/vst3/Vst3Instance.h"

namespace vhost::validate {

// Every VST 3 group in turn (see PluginFormat::validate).
void ValidateVst3(Report& report, const Options& options, std::shared_ptr<void>& keepAlive);

void CheckVst3Module(Report& report, const Options& options);
void CheckVst3Lifecycle(Report& report, const Options& options);
void CheckVst3Buses(Report& report, const Options& options);
void CheckVst3Parameters(Report& report, const Options& options);
void CheckVst3State(Report& report, const Options& options);
void CheckVst3Processing(Report& report, const Options& options);
void CheckVst3Editor(Report& report, const Options& options, std::shared_ptr<void>& keepAlive);

// A fresh instance at the run's rate and block size, set up and active.
std::unique_ptr<Vst3Instance> LoadVst3(const Options& options);

// The interface of an object; null when it has none.
template <class T>
T* Vst3Query(vexil::vst3::FUnknown* object) {
    void* out = nullptr;
    const vexil::vst3::UidBytes iid = vexil::vst3::NativeBytes(T::kIid);
    if (!object || object->queryInterface(iid.b, &out) != vexil::vst3::kResultOk || !out)
        return nullptr;
    return static_cast<T*>(out);
}

std::string Vst3Narrow(const vexil::vst3::TChar* text, std::size_t units);
std::string Vst3Result(vexil::vst3::tresult result);

// Another object of the module's class, made by its factory and driven
// straight through its interfaces with host objects of its own; released
// (terminated first when initialised) at the end. The controller is the
// object's own interface in the single-object form, else null.
class Vst3Object {
  public:
    // Throws HostError when the factory makes no component.
    explicit Vst3Object(Vst3Instance& module);
    ~Vst3Object();
    Vst3Object(const Vst3Object&) = delete;
    Vst3Object& operator=(const Vst3Object&) = delete;

    // initialize and setComponentHandler; "" or what was refused.
    std::string Initialize();
    // setupProcessing, setActive and setProcessing; "" or what was refused.
    std::string Start(double rate, int maxBlock, vexil::vst3::int32 sampleSize);
    void Stop();

    vst3::HostApplication application;
    vst3::ComponentHandler handler;
    vexil::vst3::IComponent* component = nullptr;
    vexil::vst3::IAudioProcessor* processor = nullptr;
    vexil::vst3::IEditController* controller = nullptr;
    bool initialized = false;
    bool active = false;
};

// One block of audio in the buses a component reports, at one sample size.
class Vst3Block {
  public:
    Vst3Block(vexil::vst3::IComponent& component, int frames, vexil::vst3::int32 sampleSize);
    // Noise from the seed into every input; every output to a marker value.
    void Fill(unsigned seed, double level = 0.25);
    // Every input sample the same value (silence, NaN, infinity).
    void FillWith(double value);
    // Only the first n input buses (the others left out, as hosts do with
    // inactive ones).
    void UseInputBuses(int n);
    vexil::vst3::ProcessData& Data() { return data_; }
    vexil::vst3::tresult Run(vexil::vst3::IAudioProcessor& processor,
                             vexil::vst3::IParameterChanges* changes = nullptr,
                             vexil::vst3::ProcessContext* context = nullptr);
    // "" when every output sample is finite and within reason, else the
    // first that is not.
    std::string BadOutput() const;

  private:
    int frames_;
    vexil::vst3::int32 size_;
    std::vector<std::vector<double>> wide_;  // every input channel, then every output one
    std::vector<std::vector<float>> narrow_;
    std::vector<double*> widePtr_;
    std::vector<float*> narrowPtr_;
    std::vector<vexil::vst3::AudioBusBuffers> ins_, outs_;
    std::size_t inChannels_ = 0;
    vexil::vst3::ProcessData data_{};
};

}  // namespace vhost::validate
