// Runs before every test file.
import { configure } from '@testing-library/react';

// waitFor and findBy* wait for a state; their bound only catches a state that never
// comes. Testing Library's default of one second is overrun on a loaded machine.
configure({ asyncUtilTimeout: 60_000 });
