// A one-off text shown in an editor's status line in place of the save status
// (a failed export), until the save status next changes.
import { useState } from 'react';

export function useStatusNote(status: string): [shown: string, note: (text: string) => void] {
  const [note, setNote] = useState<{ text: string; over: string } | null>(null);
  // A note goes when the status changes, so it does not come back with that status.
  const [noted, setNoted] = useState(status);
  if (noted !== status) {
    setNoted(status);
    setNote(null);
  }
  const shown = note && note.over === status ? note.text : status;
  return [shown, (text: string) => setNote({ text, over: status })];
}

/** The status-line text for an export that could not be written. */
export const exportFailed = (err: unknown) => `Couldn't export. ${err instanceof Error ? err.message : String(err)}`;
