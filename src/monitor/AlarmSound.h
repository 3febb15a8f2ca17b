#pragma once

#include <QString>

#include <memory>

class AudioPlayer;

// The player of the most recent alarm for which a player could be made; it is
// the player's only owner, so replacing it stops the sound it was playing.
extern std::unique_ptr<AudioPlayer> audioPlayer;

// Plays the application resource `sound` of file type `type` from its
// beginning, as the new content of audioPlayer.
void playSound(const QString &sound, const QString &type);
// The alarm: the bark clip, sounded twice in a row.
void playDogSound();
// The desktop's alert sound.
void playSystemNotificationSound();
