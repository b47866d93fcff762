// quorvex-host validate for CLAP plug-ins: the groups a strict CLAP host
// runs, and what they share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/AudioBuffer.h"
#include "host/clap/ClapInstance.h"
#include "host/validate/Validate.h"

namespace vhost::validate {

// Every CLAP group in turn (see PluginFormat::validate).
void ValidateClap(Report& report, const Options& options, std::shared_ptr<void>& keepAlive);

void CheckClapDescriptor(Report& report, const Options& options);
void CheckClapLifecycle(Report& report, const Options& options);
void CheckClapParameters(Report& report, const Options& options);
void CheckClapState(Report& report, const Options& options);
void CheckClapProcessing(Report& report, const Options& options);
void CheckClapEditor(Report& report, const Options& options, std::shared_ptr<void>& keepAlive);

// A fresh instance at the run's rate and block size.
std::unique_ptr<ClapInstance> LoadClap(const Options& options, const ClapHostOptions& host = {});

// 'frames' frames of tones and a little noise for every input of the plug-in.
AudioBuffer MakeTones(ClapInstance& plugin, std::size_t frames);

// "" when every sample is finite, else where the first that is not is.
std::string NonFiniteAt(const AudioBuffer& output, std::size_t from = 0);
// The largest difference between two outputs over frames [from, to).
double MaxDifference(const AudioBuffer& a, const AudioBuffer& b, std::size_t from, std::size_t to);
std::string Num(double value);

}  // namespace vhost::validate
