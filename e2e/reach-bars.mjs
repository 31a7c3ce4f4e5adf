// Page-side checks of the rich-text editors' bars, run through app.execute: every
// control and drop-down entry reachable and readable, and the contrast of highlights.

/**
 * Runs in the page. For every control inside the bars: scrolls the sideways band that
 * holds it (and nothing else) until the control is in view, then checks that the
 * control lies whole inside the window and the band, that the element at its centre
 * is the control or inside it, and that its face (text or line icon, drawn in its
 * text colour) stands out from what lies behind it by at least 3:1. A band that is
 * narrower than its content must show a scroll bar. Answers one line per fault.
 */
export function reachBars(selectors) {
  const faults = [];
  const rgba = (css) => {
    const [r, g, b, a = 1] = css.match(/[\d.]+/g).map(Number);
    return [r, g, b, a];
  };
  const over = ([r, g, b, a], [r2, g2, b2]) => [r * a + r2 * (1 - a), g * a + g2 * (1 - a), b * a + b2 * (1 - a), 1];
  const behind = (el) => {
    const layers = [];
    for (let e = el; e; e = e.parentElement) {
      const c = rgba(getComputedStyle(e).backgroundColor);
      if (c[3] > 0) layers.push(c);
      if (c[3] === 1) break;
    }
    return layers.reverse().reduce((under, layer) => over(layer, under), [255, 255, 255, 1]);
  };
  const luminance = (rgb) =>
    rgb
      .slice(0, 3)
      .map((v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4))
      .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  // Colour chips and the colour input show a colour, not a face.
  const hasFace = (el) => !(el.matches('input[type="color"]') || (el.matches('.tb-swatch') && !el.matches('.tb-swatch-clear')));
  const name = (el) =>
    el.getAttribute('title') || el.getAttribute('aria-label') || el.textContent.trim() || `${el.tagName}.${el.className}`;
  const scrollsSideways = (el) => ['auto', 'scroll'].includes(getComputedStyle(el).overflowX);
  const bars = selectors.flatMap((s) => [...document.querySelectorAll(s)]);
  if (bars.length !== selectors.length) faults.push(`bars found: ${bars.length} of ${selectors.length}`);
  for (const bar of bars) {
    for (const band of [bar, ...bar.querySelectorAll('*')].filter(scrollsSideways)) {
      const style = getComputedStyle(band);
      const borders = parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
      const scrollBar = band.offsetHeight - band.clientHeight - borders;
      if (band.scrollWidth > band.clientWidth + 1 && scrollBar < 6) {
        faults.push(`${band.className}: ${band.scrollWidth - band.clientWidth} px hidden, scroll bar ${scrollBar} px`);
      }
    }
    for (const control of bar.querySelectorAll('button, select, input')) {
      let band = control.parentElement;
      while (band && band !== document.body && !scrollsSideways(band)) band = band.parentElement;
      let view = { left: 0, right: window.innerWidth, top: 0, bottom: window.innerHeight };
      if (band && band !== document.body) {
        const b = band.getBoundingClientRect();
        const r = control.getBoundingClientRect();
        const inner = b.left + band.clientLeft;
        if (r.left < inner) band.scrollLeft -= inner - r.left;
        else if (r.right > inner + band.clientWidth) band.scrollLeft += r.right - (inner + band.clientWidth);
        view = {
          left: Math.max(0, inner),
          right: Math.min(window.innerWidth, inner + band.clientWidth),
          top: Math.max(0, b.top),
          bottom: Math.min(window.innerHeight, b.top + band.clientTop + band.clientHeight),
        };
      }
      const r = control.getBoundingClientRect();
      const where = `${Math.round(r.left)}..${Math.round(r.right)} x ${Math.round(r.top)}..${Math.round(r.bottom)}`;
      if (r.left < view.left - 0.5 || r.right > view.right + 0.5 || r.top < view.top - 0.5 || r.bottom > view.bottom + 0.5) {
        faults.push(`${name(control)}: at ${where}, outside ${Math.round(view.left)}..${Math.round(view.right)}`);
        continue;
      }
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!hit || !(hit === control || control.contains(hit))) {
        faults.push(`${name(control)}: at ${where}, its centre meets ${hit ? `${hit.tagName}.${hit.className}` : 'nothing'}`);
      }
      if (hasFace(control)) {
        const ground = behind(control);
        const ratio = contrast(over(rgba(getComputedStyle(control).color), ground), ground);
        if (ratio < 3) faults.push(`${name(control)}: face ${getComputedStyle(control).color} at ${ratio.toFixed(2)}:1`);
      }
    }
  }
  return faults;
}

/**
 * Runs in the page: opens each drop-down of a bar (its button brought into its band
 * first), checks its entries the way reachBars checks controls, and closes it again.
 */
export function reachDrops(barCss) {
  const faults = [];
  const bar = document.querySelector(barCss);
  const drops = [
    ...[...bar.querySelectorAll('.tb-menu-btn')].map((b) => [b, '.tb-drop', '.tb-drop-item']),
    ...[...bar.querySelectorAll('.fp-anchor')].map((b) => [b, '.fp-pop', '.fp-search, .fp-tabs button, .fp-list > li:first-child']),
    ...[...bar.querySelectorAll('.ed-export > .ed-action')].map((b) => [b, '.ed-menu', '.ed-menu button']),
  ];
  for (const [button, dropCss, entryCss] of drops) {
    const label = button.textContent.trim();
    let band = button.parentElement;
    while (band !== bar && !['auto', 'scroll'].includes(getComputedStyle(band).overflowX)) band = band.parentElement;
    const b = band.getBoundingClientRect();
    const r = button.getBoundingClientRect();
    if (r.right > b.left + band.clientWidth) band.scrollLeft += r.right - (b.left + band.clientWidth);
    if (r.left < b.left) band.scrollLeft -= b.left - r.left;
    button.click();
    const drop = document.querySelector(dropCss);
    if (!drop) {
      faults.push(`${label}: no ${dropCss}`);
      continue;
    }
    for (const entry of drop.querySelectorAll(entryCss)) {
      const e = entry.getBoundingClientRect();
      const what = `${label} / ${entry.textContent.trim() || entry.getAttribute('placeholder') || entry.tagName}`;
      if (e.left < -0.5 || e.right > window.innerWidth + 0.5 || e.top < -0.5 || e.bottom > window.innerHeight + 0.5) {
        faults.push(`${what}: at ${Math.round(e.left)}..${Math.round(e.right)}, outside the window`);
        continue;
      }
      const hit = document.elementFromPoint(e.left + e.width / 2, e.top + e.height / 2);
      if (!hit || !(hit === entry || entry.contains(hit))) {
        faults.push(`${what}: its centre meets ${hit ? `${hit.tagName}.${hit.className}` : 'nothing'}`);
      }
    }
    button.click();
    if (document.querySelector(dropCss)) faults.push(`${label}: ${dropCss} stays open`);
  }
  if (drops.length === 0) faults.push(`no drop-downs in ${barCss}`);
  return faults;
}

/** Runs in the page: the contrast of each highlight's text with its highlight colour. */
export function markContrasts(css) {
  const channel = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.match(/[\d.]+/g).map(Number);
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  return [...document.querySelectorAll(css)].map((mark) => {
    const style = getComputedStyle(mark);
    const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)].sort((a, b) => b - a);
    return { text: mark.textContent, color: style.color, background: style.backgroundColor, ratio: (light + 0.05) / (dark + 0.05) };
  });
}
