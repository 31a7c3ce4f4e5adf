// The colour choices of the presentation editor's controls.

/** Text colour, shape fill and outline. */
export const slideColours = ['#16161a', '#ffffff', '#ff3217', '#ff8a00', '#1a9e4b', '#0071e3', '#a930e0', '#d2a106'] as const;

/** Slide backgrounds. */
export const slideBackgrounds = ['#ffffff', '#f6f6f8', '#16161a', '#0d0d12', '#faf8f4', '#fff3e0', '#e8f0ff', '#fff1ef'] as const;
