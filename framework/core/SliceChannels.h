// The channel pointers a format adapter hands the product for one slice of
// the host's buffers, in the model's order (main input, then the side
// chain), and the run of that slice in the host's sample format. Sized once
// from the product; nothing here allocates afterwards.
#pragma once

#include <memory>

namespace vexil {

class VexilBase;

class SliceChannels {
  public:
    explicit SliceChannels(const VexilBase& plug);

    // Model input k (output c) is channel c of a host buffer given as its
    // two pointer tables, either of which may be null, from sample `offset`
    // on. Only the table of the sample format in use is read; a channel the
    // host lacks (`has` false, a null table or pointer) is left unbound.
    void SetInput(int k, bool wide, bool has, float* const* data32, double* const* data64, int c,
                  int offset);
    void SetOutput(int c, bool wide, bool has, float* const* data32, double* const* data64,
                   int offset);
    // Model inputs from k on are left unbound.
    void ClearInputs(int k);

    float* In32(int k) const { return in32_[k]; }
    double* In64(int k) const { return in64_[k]; }
    float* Out32(int c) const { return out32_[c]; }
    double* Out64(int c) const { return out64_[c]; }

    // Binds the pointers and runs n samples in the given format.
    void Run(VexilBase& plug, bool wide, int n);

  private:
    int nIn_;
    std::unique_ptr<float*[]> in32_, out32_;
    std::unique_ptr<double*[]> in64_, out64_;
};

}  // namespace vexil
