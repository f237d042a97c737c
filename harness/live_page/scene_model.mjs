// The tests' model of the program on the page, as harness/scene_model is for the desktop:
// what each input does to the shape, and what the canvas must then show. Written apart from
// the program's code so that the two can disagree.

// The canvas the page gives the program: the desktop window's title and size.
export const Canvas = { title: 'Interactive Rectangle Program', width: 400, height: 300 };
// The square the scene starts with, in canvas pixels: its top-left corner and its side.
export const StartSquare = { left: 50, top: 50, size: 50 };
export const Size = StartSquare.size;
// The diamond is inscribed in the square: its corners are the midpoints of the square's sides.
export const DiamondInset = Size / 2;

// The canvas pixel at fractions (fx, fy) of the square's side from its top-left corner (0 and
// 1 are its edges), of the square `at` (the one the scene starts with by default).
export const squareAt = (fx, fy, at = StartSquare) =>
  [at.left + Math.trunc(fx * Size), at.top + Math.trunc(fy * Size)];
// The canvas pixel at fractions (fx, fy) of the canvas's width and height.
export const canvasAt = (fx, fy) => [Math.trunc(fx * Canvas.width), Math.trunc(fy * Canvas.height)];
const Background = [0, 0, 255];
// The keys that recolour the shape, each with its colour, as harness/scene_model has them.
export const ColourKeys = { r: [1, 0, 0], g: [0, 1, 0], b: [0, 0, 0.5] };
// The mouse's buttons as GLUT numbers them (and the page's events), and what they do, as
// harness/scene_model has them: the one that drags the shape, the one that tilts it into the
// diamond, and the one of the three that does neither.
export const GlutButtons = { left: 0, middle: 1, right: 2 };
export const Buttons = { drag: 'left', tilt: 'right' };
Buttons.idle = Object.keys(GlutButtons).find((name) => name !== Buttons.drag && name !== Buttons.tilt);

export class SceneModel {
  colour = [1, 0, 0];
  left = StartSquare.left;
  top = StartSquare.top;
  diamond = false;
  dragging = false;
  lastX = 0;
  lastY = 0;

  pickable(x, y) {
    return !this.diamond && this.left < x && x < this.left + Size && this.top < y && y < this.top + Size;
  }

  key(character) {
    if (Object.hasOwn(ColourKeys, character)) {
      this.colour = ColourKeys[character];
    }
  }

  // GLUT's numbering (GlutButtons).
  button(which, down, x, y) {
    const [drag, tilt] = [GlutButtons[Buttons.drag], GlutButtons[Buttons.tilt]];
    if (which === tilt && down && this.pickable(x, y)) {
      this.diamond = true;
    } else if (which === drag && down && this.pickable(x, y)) {
      [this.dragging, this.lastX, this.lastY] = [true, x, y];
    } else if (which === drag && !down) {
      this.dragging = false;
    }
  }

  motion(x, y) {
    if (this.dragging) {
      this.left += x - this.lastX;
      this.top += y - this.lastY;
      [this.lastX, this.lastY] = [x, y];
    }
  }

  // Where the shape is now, whatever its mode.
  bounds() {
    return { left: this.left, top: this.top, size: Size };
  }

  // The outline's corners, clockwise on the y-down canvas.
  outline() {
    const [l, t, r, b, inset] = [this.left, this.top, this.left + Size, this.top + Size, DiamondInset];
    return this.diamond
      ? [[l + inset, t], [r, t + inset], [r - inset, b], [l, b - inset]]
      : [[l, t], [r, t], [r, b], [l, b]];
  }
}

// Empty when the RGBA pixels show the model's shape on the blue background, allowing either
// colour within a pixel of the outline and one step in each component; else what differs. A
// picture of another width than the canvas's is the canvas scaled by the browser, which
// blends the colours along the outline: there any colour within two pixels passes.
export function differences(width, height, rgba, model) {
  const scale = width / Canvas.width;
  const band = scale === 1 ? 1 : 2;
  const fill = model.colour.map((c) => Math.round(c * 255));
  const corners = model.outline().map(([x, y]) => [x * scale, y * scale]);
  const near = (at, colour) => colour.every((c, i) => Math.abs(rgba[at + i] - c) <= 1);
  const either = (at) => near(at, fill) || near(at, Background) || scale !== 1;
  const wrong = [];
  let count = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      // Signed distance of the pixel's centre from the nearest side, positive inside.
      let nearest = Infinity;
      corners.forEach(([ax, ay], i) => {
        const [bx, by] = corners[(i + 1) % corners.length];
        const [dx, dy] = [bx - ax, by - ay];
        nearest = Math.min(nearest, (dx * (y + 0.5 - ay) - dy * (x + 0.5 - ax)) / Math.hypot(dx, dy));
      });
      const at = (y * width + x) * 4;
      const ok = nearest >= band ? near(at, fill) : nearest <= -band ? near(at, Background) : either(at);
      if (!ok && ++count <= 5) {
        wrong.push(`(${x},${y}) is (${[...rgba.slice(at, at + 3)]})`);
      }
    }
  }
  const shape = model.diamond ? 'diamond' : 'square';
  return count === 0 ? '' : `${count} pixels differ from the ${shape} at (${model.left},${model.top}) in (${fill}): ${wrong.join('; ')}`;
}

// The shape a picture of the canvas shows, as a person would name it: a square, a diamond,
// another shape or none, with its bounds in canvas pixels and the colour most of it has.
export function seenShape(width, height, rgba) {
  const scale = width / Canvas.width;
  const isBackground = (at) => Background.every((c, i) => Math.abs(rgba[at + i] - c) <= 1);
  const colours = new Map();
  let [minX, minY, maxX, maxY, count] = [width, height, -1, -1, 0];
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      if (isBackground(at)) continue;
      ++count;
      [minX, minY, maxX, maxY] = [Math.min(minX, x), Math.min(minY, y), Math.max(maxX, x), Math.max(maxY, y)];
      const colour = `${rgba[at]},${rgba[at + 1]},${rgba[at + 2]}`;
      colours.set(colour, (colours.get(colour) ?? 0) + 1);
    }
  }
  if (count === 0) return { kind: 'none' };
  const colour = [...colours].reduce((a, b) => (b[1] > a[1] ? b : a))[0].split(',').map(Number);
  const filled = (x, y) => !isBackground((y * width + x) * 4);
  const covered = count / ((maxX - minX + 1) * (maxY - minY + 1));
  const [midX, midY] = [Math.trunc((minX + maxX) / 2), Math.trunc((minY + maxY) / 2)];
  // A filled box covers its bounds, the diamond inscribed in them half of them, with the
  // bounds' corners bare and the middles of their sides covered. A scaled picture blends its
  // edges, so the proportions are judged more loosely there.
  const slack = scale === 1 ? 0 : 0.05;
  let kind = 'shape that is neither the square nor the diamond';
  if (covered > 0.95 - slack) {
    kind = 'square';
  } else if (covered > 0.4 && covered < 0.6 && !filled(minX, minY) && !filled(maxX, minY) &&
    !filled(maxX, maxY) && !filled(minX, maxY) && filled(midX, minY) && filled(maxX, midY) &&
    filled(midX, maxY) && filled(minX, midY)) {
    kind = 'diamond';
  }
  return {
    kind, colour, left: Math.round(minX / scale), top: Math.round(minY / scale),
    right: Math.round((maxX + 1) / scale), bottom: Math.round((maxY + 1) / scale),
  };
}

const levelName = (c) => {
  if (c <= 8) return '0';
  if (c >= 247) return 'F';
  return c >= 120 && c <= 136 ? 'H' : '?';
};
const ColourNames = {
  F00: 'red', '0F0': 'green', '00F': 'blue', FF0: 'yellow', F0F: 'magenta', '0FF': 'cyan',
  FFF: 'white', '000': 'black', '00H': 'half-intensity blue', H00: 'half-intensity red',
  '0H0': 'half-intensity green',
};
const colourName = (rgb) => {
  const name = ColourNames[rgb.map(levelName).join('')];
  return `${name ? `${name} ` : ''}(${rgb})`;
};

// What the picture shows against what the model expects, in one line: the shape, where it is
// and its colour, as the canvas shows it and as the model has it, and where each is decided
// (the program's file, the model's); then how many pixels differ. Empty where they agree.
export function shapeDifference(width, height, rgba, model) {
  const pixels = differences(width, height, rgba, model);
  if (!pixels) return '';
  const seen = seenShape(width, height, rgba);
  const fill = model.colour.map((c) => Math.round(c * 255));
  const kind = model.diamond ? 'diamond' : 'square';
  const at = (left, top, right, bottom) => `at (${left},${top}) to (${right},${bottom})`;
  const { left, top } = model;
  const shown = seen.kind === 'none' ? 'the canvas shows no shape'
    : `the canvas shows a ${colourName(seen.colour)} ${seen.kind} ${at(seen.left, seen.top, seen.right, seen.bottom)}`;
  const whose = [];
  if (seen.kind.startsWith('shape')) {
    whose.push("the outline: src/scene/draw_scene.cpp's vertices, the model's outline() in harness/live_page/scene_model.mjs");
  } else if (seen.kind !== 'none' && seen.kind !== kind) {
    whose.push("the shape: the buttons of src/input/mouse.cpp, the model's button() in harness/live_page/scene_model.mjs");
  }
  if (seen.kind !== 'none' && seen.colour.some((c, i) => Math.abs(c - fill[i]) > 1)) {
    whose.push("the colour: the keys of src/input/keyboard.cpp, the model's ColourKeys in harness/live_page/scene_model.mjs");
  }
  if (seen.kind !== 'none' && (Math.abs(seen.left - left) > 1 || Math.abs(seen.top - top) > 1)) {
    whose.push('the place: the drag of src/input/mouse.cpp or the start of src/scene/scene_state.h, the model\'s in harness/live_page/scene_model.mjs');
  }
  return `${shown}, the model a ${colourName(fill)} ${kind} ${at(left, top, left + Size, top + Size)}` +
    `${whose.length ? `; ${whose.join(', ')}` : ''}\n  ${pixels}`;
}
