// The side bar: the standard places, the own folders with their remove
// buttons, and "Add folder".
import type { ReactNode } from 'react';
import type { BrowserState, FileBrowserSession } from './browserSession';
import { PlaceGlyph, PlusIcon } from './icons';
import { customPlaces, standardPlaces, type Place } from './places';

function PlaceButton({ place, on, onChoose }: { place: Place; on: boolean; onChoose: () => void }) {
  return (
    <button type="button" className={on ? 'sp-side-item is-on' : 'sp-side-item'} title={place.path} onClick={onChoose}>
      <span className="sp-side-i">
        <PlaceGlyph icon={place.icon} />
      </span>
      <span className="sp-side-l">
        <span className="sp-side-n">{place.label}</span>
        {place.second ? <span className="sp-side-s">{place.second}</span> : null}
      </span>
    </button>
  );
}

export function FileSideBar({ session, state, head }: { session: FileBrowserSession; state: BrowserState; head: ReactNode }) {
  const own = customPlaces(state.custom);
  return (
    <aside className="sp-side">
      <div className="sp-side-head">
        {head} Hollin
      </div>
      <div className="sp-side-group">
        <div className="sp-side-label">Places</div>
        {standardPlaces(state.folders).map((place) => (
          <PlaceButton key={place.id} place={place} on={state.placeId === place.id} onChoose={() => session.choosePlace(place.id)} />
        ))}
      </div>
      <div className="sp-side-group">
        <div className="sp-side-label">My folders</div>
        {own.length === 0 ? <div className="sp-side-empty">Add a folder to keep an eye on it from Hollin.</div> : null}
        {own.map((place) => (
          <div className="sp-side-row" key={place.id}>
            <PlaceButton place={place} on={state.placeId === place.id} onChoose={() => session.choosePlace(place.id)} />
            <button type="button" className="sp-side-del" title="Remove" onClick={() => session.removeFolder(place.id)}>
              ×
            </button>
          </div>
        ))}
        <button type="button" className="sp-side-add" onClick={() => void session.addFolder()}>
          <PlusIcon /> Add folder
        </button>
      </div>
    </aside>
  );
}
