#pragma once
// Sounds on the machine's default audio device through Qt Multimedia, through one stream
// with a large buffer. Without a device every play is refused at once; nothing waits
// for a device that is not there.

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
