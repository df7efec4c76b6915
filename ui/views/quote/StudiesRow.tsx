// The chart's studies, as toggles in the Price panel's header: comparison with other symbols,
// two moving averages, volume, and the line coloured by the range's change.
import { useState } from 'preact/hooks';
import { MAX_COMPARED, type ChartChoices } from '../../api/chart-choices';
import { classNames } from '../../kit/class-names';
import { ComparePicker } from './ComparePicker';
import './StudiesRow.css';

export interface StudiesRowProps {
  /** The page's own symbol, never compared with itself. */
  symbol: string;
  choices: ChartChoices;
  onChange: (next: ChartChoices) => void;
}

type Toggle = 'ma50' | 'ma200' | 'volume' | 'colourByChange';
const TOGGLES: Array<[Toggle, string]> = [
  ['ma50', 'MA 50'],
  ['ma200', 'MA 200'],
  ['volume', 'Volume'],
  ['colourByChange', 'Colour by change'],
];

function StudyButton(props: { label: string; on: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      class={classNames('price-range-button text-muted quiet-button', props.on && 'price-range-button-selected')}
      aria-pressed={props.on}
      onClick={props.onClick}
    >
      {props.label}
    </button>
  );
}

export function StudiesRow({ symbol, choices, onChange }: StudiesRowProps) {
  const [picking, setPicking] = useState(false);
  const compared = choices.compared.filter((s) => s !== symbol);

  const toggleCompare = () => {
    const on = !choices.compare;
    onChange({ ...choices, compare: on });
    setPicking(on && compared.length === 0);
  };
  const add = (picked: string) => {
    setPicking(false);
    if (picked === symbol || choices.compared.includes(picked)) return;
    onChange({ ...choices, compare: true, compared: [...choices.compared, picked].slice(-MAX_COMPARED) });
  };
  const remove = (dropped: string) => onChange({ ...choices, compared: choices.compared.filter((s) => s !== dropped) });

  return (
    <div class="chart-studies row" role="group" aria-label="Studies">
      <StudyButton label="Compare" on={choices.compare} onClick={toggleCompare} />
      {choices.compare &&
        compared.map((s) => (
          <span key={s} class="chart-studies-compared text-secondary num">
            {s}
            <button
              type="button"
              class="chart-studies-remove text-muted quiet-button"
              aria-label={`Stop comparing ${s}`}
              onClick={() => remove(s)}
            >
              ×
            </button>
          </span>
        ))}
      {choices.compare && compared.length < MAX_COMPARED && (
        <button
          type="button"
          class="price-range-button text-muted quiet-button"
          aria-label="Add a symbol to compare"
          aria-expanded={picking}
          onClick={() => setPicking(!picking)}
        >
          +
        </button>
      )}
      {TOGGLES.map(([name, label]) => (
        <StudyButton
          key={name}
          label={label}
          on={choices[name]}
          onClick={() => onChange({ ...choices, [name]: !choices[name] })}
        />
      ))}
      {picking && <ComparePicker shown={[symbol, ...compared]} onPick={add} onClose={() => setPicking(false)} />}
    </div>
  );
}
