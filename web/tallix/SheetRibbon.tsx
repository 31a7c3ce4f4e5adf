// The band across the top of the sheet editor: Back, the preset badge, the five tabs, the
// title and the status line, and below them the groups of the current tab. It holds no
// document state: it shows what the editor hands it and calls its actions.
import { useState } from 'react';
import { Ribbon, RibbonButton, RibbonGroup, RibbonSeparator, RibbonSwatch as Swatch } from '../editor-kit/ribbon/Ribbon';
import * as icons from '../editor-kit/ribbon/icons';
import type { SheetActions } from './actions';

export const cellFillColours = ['', '#fff7d1', '#ffd9c4', '#d4f0d9', '#cfe4ff', '#e9d5ff', '#16161a'] as const;
export const cellTextColours = ['#16161a', '#ff3217', '#0071e3', '#1a9e4b', '#a930e0', '#d2a106', '#ffffff'] as const;

const TABS = ['home', 'insert', 'data', 'view', 'share'] as const;
type Tab = (typeof TABS)[number];

export interface SheetRibbonProps {
  title: string;
  onTitleChange: (text: string) => void;
  presetLabel: string;
  status: string;
  actions: SheetActions;
}

function HomeTab({ actions: a }: { actions: SheetActions }) {
  const f = a.selectionFmt;
  const numbers: [string, string, string][] = [
    ['', 'General', 'General'],
    ['0', '123', 'Integer'],
    ['0.00', '0.00', 'Decimal'],
    ['0%', '0%', 'Percent'],
    ['$', '$', 'Currency'],
  ];
  return (
    <>
      <RibbonGroup label="Style">
        <RibbonButton icon={<icons.BoldIcon />} tooltip="Bold" active={!!f.bold} onClick={() => a.patchFmt({ bold: !f.bold })} />
        <RibbonButton icon={<icons.ItalicIcon />} tooltip="Italic" active={!!f.italic} onClick={() => a.patchFmt({ italic: !f.italic })} />
        <RibbonSeparator />
        <RibbonButton icon={<icons.AlignLeftIcon />} tooltip="Left" active={f.align === 'left'} onClick={() => a.patchFmt({ align: 'left' })} />
        <RibbonButton icon={<icons.AlignCentreIcon />} tooltip="Centre" active={f.align === 'center'} onClick={() => a.patchFmt({ align: 'center' })} />
        <RibbonButton icon={<icons.AlignRightIcon />} tooltip="Right" active={f.align === 'right'} onClick={() => a.patchFmt({ align: 'right' })} />
      </RibbonGroup>
      <RibbonGroup label="Cell fill">
        <div className="rb-swatches">
          {cellFillColours.map((c) => (
            <Swatch key={c || 'none'} colour={c} tooltip={c || '(no fill)'} on={c === '' ? !f.bg : f.bg === c} onPick={() => a.patchFmt({ bg: c })} />
          ))}
        </div>
      </RibbonGroup>
      <RibbonGroup label="Text colour">
        <div className="rb-swatches">
          {cellTextColours.map((c) => (
            <Swatch key={c} colour={c} tooltip={c} on={f.color === c} onPick={() => a.patchFmt({ color: c })} />
          ))}
        </div>
      </RibbonGroup>
      <RibbonGroup label="Number">
        {numbers.map(([num, label, tooltip]) => (
          <RibbonButton key={label} label={label} tooltip={tooltip} active={num === '' ? !f.num : f.num === num} onClick={() => a.patchFmt({ num })} />
        ))}
      </RibbonGroup>
    </>
  );
}

function InsertTab({ actions: a }: { actions: SheetActions }) {
  return (
    <>
      <RibbonGroup label="Add">
        <RibbonButton icon={<icons.AddRowIcon />} label="Row" tooltip="Append row at the bottom" onClick={a.addRow} />
        <RibbonButton icon={<icons.AddColumnIcon />} label="Column" tooltip="Append column at the right" onClick={a.addCol} />
      </RibbonGroup>
      <RibbonGroup label="At cursor">
        <RibbonButton label="Row above" tooltip="Insert row above selection" onClick={a.insertRowAbove} />
        <RibbonButton label="Col left" tooltip="Insert column left of selection" onClick={a.insertColLeft} />
        <RibbonSeparator />
        <RibbonButton label="Del row" tooltip="Delete row containing selection" onClick={a.deleteRow} />
        <RibbonButton label="Del col" tooltip="Delete column containing selection" onClick={a.deleteCol} />
      </RibbonGroup>
      <RibbonGroup label="Visual">
        <RibbonButton icon={<icons.ChartIcon />} label="Chart" tooltip="Open the chart panel for the active column" onClick={a.openChart} />
      </RibbonGroup>
    </>
  );
}

function DataTab({ actions: a }: { actions: SheetActions }) {
  return (
    <RibbonGroup label="Sort selected column">
      <RibbonButton label="Sort A → Z" tooltip="Sort by the active column ascending" onClick={() => a.sortCol('asc')} />
      <RibbonButton label="Sort Z → A" tooltip="Sort by the active column descending" onClick={() => a.sortCol('desc')} />
    </RibbonGroup>
  );
}

function ViewTab() {
  return (
    <RibbonGroup label="Window">
      <RibbonButton label="Freeze top row" tooltip="Freeze panes — coming next" disabled />
      <RibbonButton label="Zoom in" tooltip="Zoom in" disabled />
      <RibbonButton label="Zoom out" tooltip="Zoom out" disabled />
    </RibbonGroup>
  );
}

function ShareTab({ actions: a }: { actions: SheetActions }) {
  return (
    <RibbonGroup label="Output">
      <RibbonButton icon={<icons.ExportIcon />} label="Export CSV" tooltip="Export CSV" onClick={a.exportCsv} />
      {a.sendToLettra && <RibbonButton icon={<icons.SendIcon />} label="Send to Lettra" tooltip="Send to Lettra" onClick={a.sendToLettra} />}
      <RibbonButton icon={<icons.SaveIcon />} label="Save to…" tooltip="Save to…" onClick={a.saveAs} />
      <RibbonButton icon={<icons.CloudIcon />} label="Hollinet" tooltip="Hollinet" onClick={a.cloudSync} />
    </RibbonGroup>
  );
}

export function SheetRibbon({ title, onTitleChange, presetLabel, status, actions }: SheetRibbonProps) {
  const [tab, setTab] = useState<Tab>('home');
  return (
    <Ribbon
      onBack={actions.back}
      badge={presetLabel}
      accent="#1a9e4b"
      tabs={TABS}
      tab={tab}
      onTab={setTab}
      title={title}
      titlePlaceholder="Untitled spreadsheet"
      onTitleChange={onTitleChange}
      end={<span className="rb-status">{`${actions.selectionRef} · ${status}`}</span>}
    >
      {tab === 'home' && <HomeTab actions={actions} />}
      {tab === 'insert' && <InsertTab actions={actions} />}
      {tab === 'data' && <DataTab actions={actions} />}
      {tab === 'view' && <ViewTab />}
      {tab === 'share' && <ShareTab actions={actions} />}
    </Ribbon>
  );
}
