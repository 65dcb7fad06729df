// Counts the Direct3D 8 stand-in keeps so that tests can see leaks: live Direct3D
// objects (the IDirect3D8 objects, devices and resources), OpenGL object names the
// device made, and OpenGL contexts held by devices (one more may be kept for the next
// device); and how many contexts and offscreen render targets were ever made.
#pragma once

int StandInLiveDirect3DObjects();
int StandInLiveGlObjects();
int StandInLiveGlContexts();
int StandInGlContextsMade();
int StandInRenderTargetsMade();
