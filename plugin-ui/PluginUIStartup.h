// Where the plug-in's user interface starts: the painters of the graphics layer, the X11 back end of the window
// layer, the list chooser (the drop-down dialog), the message boxes of the loaders' reports and the skin elements
// every skin of the plug-in may use, installed once per process. A later family
// of skin elements is one more line in InstallPluginUserInterface.
#pragma once

#include "skin/ui/SkinUIElementFamily.h"

namespace Tessik::Audio::Plugin {

// What a caller above this layer adds to the vocabulary (the GUI action types, for one).
using VocabularyExtension = void (*)(AppEngine::CSkinUIVocabulary& vocabulary);

// The element families of the layers above the skin user interface (sub-skins, controls, pads, viewers, plots,
// 3-D views), which every skin of the plug-in, the skin renderer and the tests of every element share. Added
// to a vocabulary before any copy of it is made: the editor and the about box copy the default vocabulary.
void AddSkinElementFamilies(AppEngine::CSkinUIVocabulary& vocabulary);

// Runs once per process, however often and from whichever plug-in instance it is called; the extension of the
// first call is the one applied.
void InstallPluginUserInterface(VocabularyExtension extension = nullptr);

} // namespace Tessik::Audio::Plugin
