// The screens the page is shown on, made from the model's canvas so that they keep their
// meaning whatever its size: a phone narrower than the canvas and short enough that the page
// scrolls (the canvas and a little of the help below it); a desktop wide and tall enough to show the canvas whole at twice its
// size; and the X server of an engine that draws on one, which holds the desktop's window.
import { Canvas } from './scene_model.mjs';

export const Phone = {
  width: Math.round(Canvas.width * 0.9), height: Math.round(Canvas.height * 0.9 + 150),
  deviceScaleFactor: 1, isMobile: true, hasTouch: true,
};
export const Desktop = { width: Math.round(Canvas.width * 2.5), height: Math.round(Canvas.height * 2.75), deviceScaleFactor: 1 };
export const XScreen = { width: Desktop.width + 280, height: Desktop.height + 200 };
