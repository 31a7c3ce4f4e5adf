// The front end's layering, checked by `npx depcruise web` (run by scripts/test.sh).
// Each folder of web/ imports only the layers below it, from the bottom:
//   host        the bridge to the native host and the wrappers of its commands
//   documents   document model, settings store, presets, exports, the formula engine
//   catalogue   the app catalogue and the app marks
//   actions     the window-wide actions and the routing of the Edit commands
//   editor-kit  what the editors and the homes share
//   apps        launcher, lettra, tallix, ravelle, jotta, hollin; none imports another
//   shell       the App root, composing the surfaces the page entry hands in
// The page entry (web/main.tsx) wires the apps into the shell and is imported by nothing.
// Type-only imports count: a type that points up is an arrow that points up.

const layers = [
  ['host'],
  ['documents'],
  ['catalogue'],
  ['actions'],
  ['editor-kit'],
  ['launcher', 'lettra', 'tallix', 'ravelle', 'jotta', 'hollin'],
  ['shell'],
];

const APPS = layers[5];
const folders = (names) => `^web/(${names.join('|')})/`;
const TESTS = '\\.test\\.tsx?$';

const upward = layers.flatMap((layer, i) => {
  const above = layers.slice(i + 1).flat();
  if (above.length === 0) return [];
  return [
    {
      name: `${layer.length > 1 ? 'apps' : layer[0]}-imports-no-layer-above`,
      comment: `${layer.join(', ')} may import only the layers below; ${above.join(', ')} sit above.`,
      severity: 'error',
      from: { path: folders(layer) },
      to: { path: folders(above) },
    },
  ];
});

module.exports = {
  forbidden: [
    ...upward,
    {
      name: 'apps-import-no-other-app',
      comment: 'What two apps share moves down to editor-kit, catalogue or documents.',
      severity: 'error',
      from: { path: folders(APPS) },
      to: { path: folders(APPS), pathNot: '^web/$1/' },
    },
    {
      name: 'shell-imports-no-app',
      comment: 'The page entry hands the apps to the shell, so each loads on first use; a shell test may mount one.',
      severity: 'error',
      from: { path: '^web/shell/', pathNot: TESTS },
      to: { path: folders(APPS) },
    },
    {
      name: 'nothing-imports-the-entry',
      comment: 'web/main.tsx composes everything; nothing below may reach back to it.',
      severity: 'error',
      from: { path: '^web/[^/]+/' },
      to: { path: '^web/[^/]+\\.tsx?$' },
    },
    {
      name: 'subfolders-import-no-parent',
      comment: 'A folder composes its subfolders; a subfolder never reaches back to the files of the folder around it.',
      severity: 'error',
      from: { path: '^web/([^/]+)/[^/]+/', pathNot: TESTS },
      to: { path: '^web/$1/[^/]+$' },
    },
    {
      name: 'formula-engine-stands-alone',
      comment: 'The formula engine imports nothing else of the documents subsystem but the names and limits of sheet cells (documents/sheet).',
      severity: 'error',
      from: { path: '^web/documents/formula/' },
      to: {
        path: '^web/',
        pathNot: ['^web/documents/formula/', '^web/documents/sheet/', '^web/testing/'],
      },
    },
    {
      name: 'only-tests-use-test-helpers',
      comment: 'web/testing holds what the unit tests share; the product never loads it.',
      severity: 'error',
      from: { path: '^web/', pathNot: [TESTS, '^web/testing/'] },
      to: { path: '^web/testing/' },
    },
    {
      name: 'no-circular',
      comment: 'No module reaches itself through its imports, within a folder or across folders.',
      severity: 'error',
      from: { path: '^web/' },
      to: { circular: true },
    },
    {
      name: 'no-unresolvable',
      comment: 'An import that names no file (such as a removed module) fails here too.',
      severity: 'error',
      from: { path: '^web/' },
      to: { couldNotResolve: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    enhancedResolveOptions: {
      exportsFields: ['exports'],
      conditionNames: ['import', 'require', 'node', 'default', 'types'],
      extensions: ['.ts', '.tsx', '.js', '.json'],
    },
  },
};
