#include "game/FrameScripts/SummaryMusic.h"

#include "engine/audio/AudioSource.h"
#include "game/FrameScripts/ScoreScreen.h"

namespace pegfall {

void SummaryMusic::Start() {
    // Nothing to play before the summary opens.
    if (ScoreScreen* screen = summary.Get()) screen->WakeWhenShown(*this);
}

void SummaryMusic::Update() {
    ScoreScreen* screen = summary.Get();
    if (!screen || !screen->scoreShown) return;
    if (eng::AudioSource* source = music.Get(); source && source->clip) source->Play();
    // Once: nothing left to watch.
    SetEnabled(false);
}

}  // namespace pegfall
