// The water heard on a sound server of the test's own (PulseAudio with a null sink, its
// monitor recorded): it plays from the load, "止める" silences it and closes its stream,
// "鳴らす" brings it back, closing the window ends it.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "AudioOutput.h"
#include "DizizodFiles.h"
#include "Form1.h"
#include "art/Art.h"
#include "support/PulseAudioSession.h"
#include "support/ScriptedServices.h"

using namespace dizizod;
using testing_support::MonitorRecording;
using testing_support::PulseAudioSession;

namespace {

TEST(DizizodWaterHeard, PlaysFromTheLoadAndStopsOnTheMenu) {
    PulseAudioSession& session = PulseAudioSession::shared();
    testing_support::ScopedScriptedServices services;
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("DATA")));
    for (const auto& p : art::pictures())
        ASSERT_TRUE(p.image.save(folder.filePath(QStringLiteral("DATA/") + p.fileName)));
    QFile wave(folder.filePath(QStringLiteral("DATA/") + files::waterSound()));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.write(waveFileBytes(art::babble()));
    wave.close();

    MonitorRecording rec(session);
    QPointer<Form1> form = new Form1(folder.path(), std::make_unique<AudioOutput>());
    form->load();
    EXPECT_TRUE(services->messages.empty()) << "the sound was refused";
    ASSERT_TRUE(rec.waitUntilHeard()) << "no water after the load";
    EXPECT_EQ(session.playbackStreams().size(), 1);

    form->mstop->trigger();
    EXPECT_TRUE(session.waitUntilNoStreams()) << "the stream stayed open after 止める";
    EXPECT_TRUE(rec.silentFromNow()) << "water after 止める";

    form->mnarasu->trigger();
    EXPECT_TRUE(rec.waitUntilHeard()) << "no water after 鳴らす";
    EXPECT_EQ(session.playbackStreams().size(), 1);

    form->unloadForm();
    EXPECT_TRUE(session.waitUntilNoStreams()) << "the stream stayed open after closing";
    delete form.data();
}

}  // namespace
