// A plain row of the editor's actions: Back, the title, the status line and one button per
// action. The ribbon takes its place.
import { BackButton, TitleField } from '../editor-kit/EditorBarParts';
import type { SheetActions } from './actions';

export interface SheetBarProps {
  title: string;
  onTitleChange: (text: string) => void;
  presetLabel: string;
  status: string;
  actions: SheetActions;
}

export function SheetBar({ title, onTitleChange, presetLabel, status, actions: a }: SheetBarProps) {
  const button = (label: string, run: () => void, title?: string) => (
    <button type="button" className="ed-action" title={title} onClick={run}>
      {label}
    </button>
  );
  const fmt = a.selectionFmt;
  return (
    <div className="sh-bar">
      <BackButton onClick={a.back} />
      <span className="sh-badge">{presetLabel}</span>
      <TitleField value={title} onChange={onTitleChange} label="Title" />
      <span className="sh-status">{`${a.selectionRef} · ${status}`}</span>
      <span className="ed-fill" />
      {button('Bold', () => a.patchFmt({ bold: !fmt.bold }))}
      {button('Italic', () => a.patchFmt({ italic: !fmt.italic }))}
      {button('0.00', () => a.patchFmt({ num: '0.00' }))}
      {button('General', () => a.patchFmt({ num: '' }))}
      {button('Row', a.addRow, 'Add row')}
      {button('Column', a.addCol, 'Add column')}
      {button('Row above', a.insertRowAbove, 'Insert row above')}
      {button('Column left', a.insertColLeft, 'Insert column left')}
      {button('Delete row', a.deleteRow)}
      {button('Delete column', a.deleteCol)}
      {button('Sort A → Z', () => a.sortCol('asc'))}
      {button('Sort Z → A', () => a.sortCol('desc'))}
      {button('Save to…', a.saveAs)}
      {button('Export CSV', a.exportCsv)}
      {a.sendToLettra && button('Send to Lettra', a.sendToLettra)}
      {button('Hollinet', a.cloudSync, 'Sign in to sync')}
    </div>
  );
}
