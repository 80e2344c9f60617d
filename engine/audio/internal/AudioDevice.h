#pragma once
/// \file
/// Whether sound can be heard, and where the audio libraries' messages go.

namespace kx {

/// Sends the media library's error stream to the log, line by line, and keeps the audio
/// libraries' own messages off standard error. Called by the game manager at start-up,
/// before any display or audio is opened, and by the window front end before it opens
/// its window; later calls do nothing.
void quietAudioLibraries();

/// True when an audio device and a context on it open. Found out once, on the first
/// call (the first sound or music loaded); without a device the log gets one line and
/// sounds and music are silent, with every other result as with a device.
bool audioDeviceAvailable();

}  // namespace kx
