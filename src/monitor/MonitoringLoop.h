#pragma once

#include "platform/TopLeftRect.h"

#include <memory>

class ImageModel;
class ScreenGrabber;

// What a finished selection sets going: store the rectangle, stop the
// previous run, forget the reference, then schedule a reference capture and
// a capture every screenshotTimerInterval() seconds. The reference capture
// waits until the area has settled after the overlay went (AreaSettleWatch),
// but no longer than 0.2 s before the first repeating capture, and at least
// 0.1 s. The model keeps the repeating timer; it starts paused (fire date in
// the distant future) when alerts are off. Both timers share one grabber and
// hold the model weakly; ending the repeating timer ends the reference
// capture too.
void startMonitoring(const std::shared_ptr<ImageModel> &imageModel, const TopLeftRect &selection);

// The one-shot tick: captures the selection into screenshotImgObj and makes
// it the reference when there is none.
void referenceCaptureTick(ImageModel &imageModel, ScreenGrabber &grabber);

// The repeating tick: captures, compares with the reference, shows the
// reference with a red border and barks on a change, a white border
// otherwise.
void monitorTick(ImageModel &imageModel, ScreenGrabber &grabber);
