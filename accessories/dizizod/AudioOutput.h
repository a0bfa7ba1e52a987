#pragma once
// Sounds on the desktop's sound server, through one stream with a large buffer. Without
// a sound server every play is refused at once; nothing waits for one that is not there.

#include <memory>

#include "SoundPlay.h"

namespace platform {
class PcmStream;
}

namespace dizizod {

class AudioOutput final : public SoundSink {
  public:
    AudioOutput();
    ~AudioOutput() override;

    void stopAll() override;
    bool isPlaying() const override;
    bool play(const WaveSound& sound, bool loop, bool sync) override;

  private:
    std::unique_ptr<platform::PcmStream> stream_;
};

}  // namespace dizizod
