#pragma once
// Sounds on the machine's default audio device through Qt Multimedia. Without a device
// every play is refused at once; nothing waits for a device that is not there.

#include <QObject>
#include <memory>

#include "SoundPlay.h"

class QAudioSink;
class QIODevice;

namespace dizizod {

class AudioOutput final : public SoundSink {
  public:
    AudioOutput();
    ~AudioOutput() override;

    void stopAll() override;
    bool isPlaying() const override;
    bool play(const WaveSound& sound, bool loop, bool sync) override;

  private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QIODevice> source_;
};

}  // namespace dizizod
