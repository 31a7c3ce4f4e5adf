// The large benchmark body: headings, marked-up paragraphs, lists, task lists, quotes and tables.
const WORDS = 'the harbour morning letter waited eleven years grey broke over with came she had read'.split(' ');
const sentence = (n, seed) => Array.from({ length: n }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(' ');
function block(i) {
  const task = `<li data-checked="${i % 2 ? 'true' : 'false'}" data-type="taskItem"><label><input type="checkbox"${
    i % 2 ? ' checked="checked"' : ''
  }><span></span></label><div><p>${sentence(6, i)}</p></div></li>`;
  return (
    `<h2>Section ${i}</h2>` +
    `<p>${sentence(30, i)} <strong>${sentence(2, i + 1)}</strong> <em>${sentence(2, i + 2)}</em> ` +
    `<span style="font-size: 18px">${sentence(3, i + 3)}</span> ` +
    `<a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com/${i}">${sentence(2, i + 4)}</a> ` +
    `<mark data-color="#fff3b0" style="background-color: #fff3b0; color: inherit">${sentence(2, i + 5)}</mark></p>` +
    `<p style="text-align: justify">${sentence(40, i + 6)}</p>` +
    `<ul><li><p>${sentence(8, i)}</p></li><li><p>${sentence(8, i + 1)}</p></li></ul>` +
    `<ul data-type="taskList">${task}</ul>` +
    `<blockquote><p>${sentence(12, i + 2)}</p></blockquote>` +
    (i % 10 === 0
      ? '<table style="min-width: 75px"><colgroup><col style="min-width: 25px"><col style="min-width: 25px"><col style="min-width: 25px"></colgroup><tbody>' +
        '<tr><th colspan="1" rowspan="1"><p>a</p></th><th colspan="1" rowspan="1"><p>b</p></th><th colspan="1" rowspan="1"><p>c</p></th></tr>' +
        `<tr><td colspan="1" rowspan="1"><p>${sentence(3, i)}</p></td><td colspan="1" rowspan="1"><p>2</p></td><td colspan="1" rowspan="1"><p>3</p></td></tr></tbody></table>`
      : '')
  );
}
/** About `chars` characters of body HTML. */
export function body(chars) {
  const parts = [];
  for (let i = 0, length = 0; length < chars; i++) {
    parts.push(block(i));
    length += parts[i].length;
  }
  return parts.join('');
}

