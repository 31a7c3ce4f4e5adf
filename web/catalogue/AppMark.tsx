import type { ReactElement } from 'react';
import { AppCatalogue, isAppSlug, type AppSlug } from './catalogue';
import './AppMark.css';

export interface AppMarkProps {
  app: string;
  /** Side of the square in CSS pixels. */
  size?: number;
}

const WHITE = '#ffffff';

// Every figure is drawn on a 64-unit square so strokes scale with the mark.
function figure(app: AppSlug, accent: string): ReactElement {
  switch (app) {
    case 'lettra':
      return (
        <text
          x={32}
          y={46}
          textAnchor="middle"
          fontSize={42}
          fontStyle="italic"
          fontWeight={600}
          fontFamily="'New York', 'Iowan Old Style', Georgia, serif"
          fill={WHITE}
        >
          {'\u00b6'}
        </text>
      );
    case 'ravelle':
      return (
        <>
          <rect x={14} y={22} width={28} height={20} rx={3} fill={WHITE} opacity={0.55} />
          <rect x={20} y={18} width={28} height={20} rx={3} fill={WHITE} opacity={0.8} />
          <rect x={26} y={14} width={28} height={20} rx={3} fill={WHITE} />
          <rect x={28} y={18} width={14} height={2} rx={1} fill="#ff8a00" />
        </>
      );
    case 'tallix': {
      const centres: Array<[number, number]> = [
        [16, 18], [32, 18], [48, 18], [16, 34], [32, 34], [48, 34],
      ];
      return (
        <>
          {centres.map(([cx, cy], i) =>
            i < 5 ? (
              <rect key={i} x={cx - 7} y={cy - 7} width={14} height={14} rx={2.5} fill="none" stroke={WHITE} strokeWidth={1.6} />
            ) : (
              <rect key={i} x={cx - 7} y={cy - 7} width={14} height={14} rx={2.5} fill="#1a9e4b" />
            ),
          )}
        </>
      );
    }
    case 'jotta':
      return (
        <>
          <rect x={14} y={14} width={36} height={40} rx={4} fill={WHITE} />
          <rect x={20} y={22} width={24} height={2.5} rx={1} fill={accent} />
          <rect x={20} y={29} width={20} height={2.5} rx={1} fill={accent} />
          <rect x={20} y={36} width={16} height={2.5} rx={1} fill={accent} />
        </>
      );
    case 'hollin':
      return (
        <>
          <path d="M20 44 a11 11 0 0 1 -1 -21.9 a14 14 0 0 1 26.6 -3.2 a10 10 0 0 1 1.4 19.9 z" fill={WHITE} />
          <rect x={25.6} y={28} width={2.8} height={12} rx={1.4} fill={accent} />
          <rect x={30.6} y={28} width={2.8} height={12} rx={1.4} fill={accent} />
          <rect x={35.6} y={28} width={2.8} height={12} rx={1.4} fill={accent} />
        </>
      );
  }
}

/** The app's square mark; renders nothing for a key that is not an app slug. */
export function AppMark({ app, size = 56 }: AppMarkProps): ReactElement | null {
  if (!isAppSlug(app)) return null;
  const { name, accent } = AppCatalogue[app];
  return (
    <svg className="app-mark" width={size} height={size} viewBox="0 0 64 64" role="img" aria-label={name}>
      <rect x={0} y={0} width={64} height={64} rx={14} ry={14} fill={accent} />
      {figure(app, accent)}
    </svg>
  );
}

export default AppMark;
