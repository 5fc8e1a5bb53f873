// Animation playback of a frame tree: the clock at the scene's frame rate, every channel's curve at
// the clock (or, with held keys, its latest key that the clock has reached), the local and combined
// matrices and the frames' visibility, and the loop back to the start once every key lies behind.
#pragma once
#include "skeleton/SceneFrame.h"

// Advances *time by seconds * framesPerSecond scene frames, applies the keys to the root's first
// child, its later siblings and all their descendants, and recomputes their matrices. *ended tells
// whether every key lay behind the clock (also when there is nothing to play); then *time starts
// again from 0.
void PlayFrameTree(SceneFrame* root, float seconds, double framesPerSecond, bool steppedKeys, float* time,
                   bool* ended);

// Gives frame, its later siblings and all their descendants their channels' values at time and
// composes their local matrices and visibility (a parent before its children). Answers ended, made
// false when a key of these frames still lies ahead of the clock.
bool EvaluateFrameTreeKeys(SceneFrame* frame, float time, bool steppedKeys, bool ended);
