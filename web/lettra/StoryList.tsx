// One of the novel's lists: names to add and remove, each with notes when the
// list has them. Which item is open and what is typed live here only.
import { useState } from 'react';
import { shownItems, withAdded, withRemoved, withText } from './storyLists';

export interface StoryListProps {
  title: string;
  placeholder: string;
  /** The stored list; entries that are not items are kept but not shown. */
  items: readonly unknown[];
  onChange: (next: unknown[]) => void;
  withText: boolean;
}

export function StoryList({ title, placeholder, items, onChange, withText: hasNotes }: StoryListProps) {
  const [open, setOpen] = useState<number | null>(null);
  const [typed, setTyped] = useState('');
  const shown = shownItems(items);

  const add = () => {
    const next = withAdded(items, typed);
    if (!next) return;
    setTyped('');
    onChange(next);
  };
  const remove = (index: number) => {
    if (open === index) setOpen(null);
    else if (open !== null && open > index) setOpen(open - 1);
    onChange(withRemoved(items, index));
  };

  return (
    <section className="op-section">
      <h3 className="op-h">{title}</h3>
      <ul className="op-list">
        {shown.map(({ index, item }) => (
          <li key={`${index}:${item.id}`}>
            <div className="op-row">
              <button
                type="button"
                className="op-item"
                title={item.name}
                aria-expanded={hasNotes ? open === index : undefined}
                onClick={() => {
                  if (hasNotes) setOpen(open === index ? null : index);
                }}
              >
                <span className="op-dot" />
                <span className="op-label">{item.name}</span>
              </button>
              <button type="button" className="op-del" title="Remove" aria-label={`Remove ${item.name}`} onClick={() => remove(index)}>
                ✕
              </button>
            </div>
            {hasNotes && open === index && (
              <textarea
                className="op-note"
                placeholder="Notes…"
                aria-label={`Notes on ${item.name}`}
                value={item.text}
                onChange={(event) => onChange(withText(items, index, event.target.value))}
              />
            )}
          </li>
        ))}
      </ul>
      <div className="op-add">
        <input
          type="text"
          placeholder={placeholder}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              add();
            }
          }}
        />
        <button type="button" onClick={add}>
          +
        </button>
      </div>
    </section>
  );
}
