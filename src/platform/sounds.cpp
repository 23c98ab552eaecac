/*
 * Plays the confirmation sounds through a replaceable player and builds WAV data for tones by
 * hand. Sounds calls go to the player given to setPlayer, or to a function-local system player
 * when none is set. The system player writes the tones as a WAV file named by a digest of its
 * bytes in the temporary folder, starts an audio program on it and falls back to the beep. Player
 * and beep function are atomics, so they can be swapped while another thread reads them.
 */
#include "platform/sounds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/app_paths.h"
#include "platform/safe_file.h"

namespace {

std::atomic<SoundPlayer*> g_player{nullptr};
std::atomic<void (*)()> g_systemBeep{nullptr};

SystemSoundPlayer& systemPlayer() {
    static SystemSoundPlayer player;
    return player;
}

void appendLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The WAV file for these tones, written once per set of tones: the name carries a digest of the
// content, so a file that exists already holds the right sound.
QString wavFileFor(const QByteArray& wav) {
    const QString folder = AppPaths::temporaryFolder();
    QString ignored;
    if (!SafeFile::preparePrivateFolder(folder, &ignored)) return {};
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(wav, QCryptographicHash::Md5).toHex().left(12));
    const QString path = folder + QStringLiteral("tones-") + digest + QStringLiteral(".wav");
    // An existing file is reused only when it is a plain file of the user's; identical tones give
    // identical bytes and so the same name.
    if (QFile::exists(path) && SafeFile::refusalFor(path).isEmpty()) return path;
    // An empty path makes playTones beep instead.
    return SafeFile::write(path, wav, &ignored) ? path : QString();
}

}  // namespace

void SystemSoundPlayer::playTones(const QList<Tone>& tones) {
    const QString file = wavFileFor(Sounds::tonesWav(tones));
    if (!file.isEmpty()) {
        // paplay is tried first; a program missing from the PATH or failing to start moves on to
        // the next.
        for (const QString& program : {QStringLiteral("paplay"), QStringLiteral("aplay")}) {
            const QString found = QStandardPaths::findExecutable(program);
            if (found.isEmpty()) continue;
            QStringList args;
            if (program == QLatin1String("aplay")) args << QStringLiteral("-q");
            args << file;
            if (QProcess::startDetached(found, args)) return;
        }
    }
    // Reached when no file could be made or neither program started.
    beep();
}

void SystemSoundPlayer::beep() {
    if (auto fn = g_systemBeep.load()) {
        fn();
        return;
    }
    // The bell character on stderr is the last resort, flushed so it sounds at once.
    std::fputs("\a", stderr);
    std::fflush(stderr);
}

QList<Tone> Sounds::successTones() { return {{1000, 100}, {250, 100}}; }

void Sounds::success(bool enabled) {
    if (enabled) player().playTones(successTones());
}

void Sounds::deleted(bool enabled) {
    if (enabled) player().beep();
}

void Sounds::setPlayer(SoundPlayer* p) { g_player = p; }

SoundPlayer& Sounds::player() {
    SoundPlayer* p = g_player.load();
    return p ? *p : systemPlayer();
}

void Sounds::setSystemBeep(void (*beep)()) { g_systemBeep = beep; }

QByteArray Sounds::tonesWav(const QList<Tone>& tones, int sampleRate) {
    QByteArray samples;
    for (const Tone& t : tones) {
        // At 22050 Hz a 100 ms tone is 22050*100/1000 = 2205 samples; the fade is min(1102, 110)
        // samples, 5 ms at each end.
        const qint64 count = qint64(sampleRate) * t.durationMs / 1000;
        // A short fade at both ends keeps the tone from clicking.
        const qint64 fade = std::min<qint64>(count / 2, sampleRate / 200);
        for (qint64 i = 0; i < count; ++i) {
            double level = 0.5;
            // With fade 110, sample 55 plays at 0.25; the first and last samples are silent.
            if (i < fade) level *= double(i) / fade;
            else if (count - 1 - i < fade) level *= double(count - 1 - i) / fade;
            const double v = level * std::sin(2.0 * std::numbers::pi * t.frequencyHz * double(i) / sampleRate);
            // Level 0.5 puts the peak near ±16384, half of full scale; each sample adds two bytes.
            appendLe16(samples, quint16(qint16(std::lround(v * 32767.0))));
        }
    }
    QByteArray out;
    out.reserve(44 + samples.size());
    out.append("RIFF", 4);
    // Counts everything after the RIFF id and this field: the remaining 36 header bytes plus the
    // samples, e.g. 36 + 8820 = 8856 for the success tones.
    appendLe32(out, quint32(36 + samples.size()));
    out.append("WAVEfmt ", 8);
    appendLe32(out, 16);               // size of the format chunk
    appendLe16(out, 1);                // PCM
    appendLe16(out, 1);                // mono
    appendLe32(out, quint32(sampleRate));
    // One 16-bit mono channel is 2 bytes per frame, so 44100 bytes per second at the default rate.
    appendLe32(out, quint32(sampleRate * 2));  // bytes per second
    appendLe16(out, 2);                // bytes per sample frame
    appendLe16(out, 16);               // bits per sample
    out.append("data", 4);
    appendLe32(out, quint32(samples.size()));
    out.append(samples);
    return out;
}

void Sounds::beep(bool enabled) { deleted(enabled); }
