import { statsTexts, type DocumentStats } from './stats';

export function StatusBar({ stats, status }: { stats: DocumentStats; status: string }) {
  const [words, chars, pages] = statsTexts(stats);
  return (
    <div className="ed-statusbar">
      <span className="ed-stat">{words}</span>
      <span className="ed-stat-sep" aria-hidden="true" />
      <span className="ed-stat">{chars}</span>
      <span className="ed-stat-sep" aria-hidden="true" />
      <span className="ed-stat">{pages}</span>
      <span className="ed-fill" />
      <span className="ed-stat ed-stat-status" role="status">
        {status}
      </span>
    </div>
  );
}
