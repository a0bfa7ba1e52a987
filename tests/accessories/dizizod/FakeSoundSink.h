#pragma once
// A sound output that plays nothing and records what it was asked.

#include <vector>

#include "SoundPlay.h"

namespace dizizod::testing {

class FakeSoundSink final : public SoundSink {
  public:
    struct Play {
        WaveSound sound;
        bool loop;
        bool sync;
    };

    bool accepts = true;  // false: the device refuses, as one that is not there
    bool playing = false;
    int stops = 0;
    std::vector<Play> plays;
    std::vector<char> calls;  // 's' stop, 'p' play, in order

    void stopAll() override {
        ++stops;
        playing = false;
        calls.push_back('s');
    }
    bool isPlaying() const override { return playing; }
    bool play(const WaveSound& sound, bool loop, bool sync) override {
        calls.push_back('p');
        if (!accepts) return false;
        plays.push_back({sound, loop, sync});
        playing = !sync;
        return true;
    }
};

}  // namespace dizizod::testing
